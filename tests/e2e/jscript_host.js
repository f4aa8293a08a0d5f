// JScript as a script host: return values work, by-reference outputs do not reach a JScript
// variable, and a VBScript helper run by the Script Control reads them (the way the JScript
// sample and the documentation describe). Arguments: tool folder, product folder, scratch folder.
var passed = 0, failed = 0;
function check(name, ok) {
    if (ok) { passed++; } else { failed++; WScript.Echo("FAIL " + name); }
}
function hex(n) { return (n >>> 0).toString(16).toUpperCase(); }
var distDir = WScript.Arguments(1);
var shell = new ActiveXObject("WScript.Shell");
var cad = new ActiveXObject("Tavolin.Body");

// Return values.
check("Version", cad.Version === "320");
check("CalcDist", cad.CalcDist(0, 0, 3, 4) === 5);
check("Pt", cad.Pt(10, 20) === "NONE 10,20 ");
check("vbVal", cad.vbVal("12.5mm") === 12.5);

// A scalar output is written into the copy the call received: the variable keeps its value.
var x = 7, y = 7;
cad.CalcCircumPoint(x, y, 0, 0, 10, 90);
check("scalar output not seen", x === 7 && y === 7);

// An array output: the member runs (its success clears the error state left before), then the
// dispatch layer cannot hand the array back to a by-value argument and the call fails with
// DISP_E_TYPEMISMATCH, which JScript shows as error 5.
cad.acGetPrompt(null);  // no CAD application yet: leaves code 1002
check("error state before", cad.ErrNumber === -2147220502);
var parts = null, code = 0;
try { cad.SplitByDelimiterList(parts, "X = 10 Y = 20", "X =|Y ="); } catch (e) { code = e.number; }
check("array output fails with 80020005, got " + hex(code), hex(code) === "80020005");
check("the member ran", cad.ErrNumber === 0);
check("variable untouched", parts === null);

// The VBScript helper.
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
// A VBScript array reaches JScript as a value that only VBArray can read (typeof of it fails
// under the test platform's JScript; comparing it with null works).
function toArray(v) { return v === null ? null : new VBArray(v).toArray(); }
var a = toArray(helper.SplitList("X = 10 Y = 20", "X =|Y ="));
check("helper returns an array", a !== null);
if (a !== null) check("helper values", a.length === 2 && cad.vbVal(a[0]) === 10 && cad.vbVal(a[1]) === 20);
check("helper failure gives null", helper.SplitList("X = 10", "Q =") === null);

// Against cadsim: type a command, read the history through the helper.
var sim = shell.Exec("\"" + distDir + "\\cadsim.exe\" --version-class 2004");
var waited = 0;
while (waited < 60000) {
    if (cad.Connect(false) && cad.MainWindowProcessID === sim.ProcessID) break;
    cad.Wait(100);
    waited += 100;
}
check("connected to cadsim", cad.MainWindowProcessID === sim.ProcessID);
check("acSendCommand with its outputs left out", cad.acSendCommand("_ID 10,20 "));
var xyz = toArray(helper.History("X =|Y =|Z ="));
check("history through the helper", xyz !== null);
if (xyz !== null) check("ID values", cad.vbVal(xyz[0]) === 10 && cad.vbVal(xyz[1]) === 20 && cad.vbVal(xyz[2]) === 0);
sim.Terminate();
waited = 0;
while (sim.Status === 0 && waited < 10000) { cad.Wait(50); waited += 50; }

WScript.Echo("E2E-RESULT passed=" + passed + " failed=" + failed);
WScript.Quit(failed);
