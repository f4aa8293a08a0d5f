// A first Tavolin script in JScript: run it with  cscript //nologo first.js
//
// JScript passes every argument by value, so the outputs that Tavolin writes into a variable
// (retValue, retHistory, retX ...) never reach a JScript variable. This script uses the members
// whose results are return values directly, and reads by-reference outputs through a small
// VBScript helper run by the Script Control (32-bit on Windows: use
// c:\windows\syswow64\cscript.exe on 64-bit Windows). See docs/en/other-hosts.md.
var cad = new ActiveXObject("Tavolin.Body");
WScript.Echo("Tavolin version " + cad.Version);

// Return values work as usual.
WScript.Echo("distance " + cad.CalcDist(0, 0, 3, 4) + ", point text '" + cad.Pt(10, 20) + "'");

// By-reference outputs: a VBScript function receives them and returns them.
var vbs = new ActiveXObject("MSScriptControl.ScriptControl");
vbs.Language = "VBScript";
vbs.AddObject("cad", cad);
vbs.AddCode([
    "Function SplitList(text, list)",
    "    Dim parts",
    "    If cad.SplitByDelimiterList(parts, text, list) Then SplitList = parts Else SplitList = Null",
    "End Function",
    "Function History(list)",
    "    Dim values",
    "    If cad.acGetHistory(values, list) Then History = values Else History = Null",
    "End Function"].join("\r\n"));
var helper = vbs.CodeObject;

// An array arrives as a VBArray: toArray() makes it a JScript array.
var parts = helper.SplitList("X = 10 Y = 20", "X =|Y =");
if (parts !== null) {
    parts = new VBArray(parts).toArray();
    WScript.Echo("X=" + cad.vbVal(parts[0]) + " Y=" + cad.vbVal(parts[1]));
}

if (!cad.Connect()) {
    // ErrNumber is vbObjectError + code: -2147220502 is code 1002, no CAD application.
    WScript.Echo("No CAD application found: " + cad.ErrNumber + " (" + cad.ErrSource + ")");
    WScript.Quit(1);
}
// Optional outputs may simply be left out.
if (cad.acSendCommand("_ID 10,20 ")) {
    var xyz = helper.History("X =|Y =|Z =");
    if (xyz !== null) {
        xyz = new VBArray(xyz).toArray();
        WScript.Echo("ID printed X=" + cad.vbVal(xyz[0]) + " Y=" + cad.vbVal(xyz[1]));
    }
} else {
    WScript.Echo("acSendCommand failed: " + cad.ErrNumber + " (" + cad.ErrSource + ")");
}
