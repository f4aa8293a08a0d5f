# A first Tavolin script in PowerShell:  powershell -ExecutionPolicy Bypass -File first.ps1
# (a 64-bit PowerShell needs the 64-bit registration, the x86 one the 32-bit one).
#
# By-reference outputs: pass a variable as [ref]; PowerShell hands it to the library by
# reference and stores what the library wrote. Members with a return value work as usual.
$cad = New-Object -ComObject Tavolin.Body
"Tavolin version $($cad.Version)"
"distance $($cad.CalcDist(0, 0, 3, 4))"

$parts = $null
if ($cad.SplitByDelimiterList([ref]$parts, "X = 10 Y = 20", "X =|Y =")) {
    "X=$($cad.vbVal($parts[0])) Y=$($cad.vbVal($parts[1]))"
}

if (-not $cad.Connect($true)) {
    # ErrNumber is vbObjectError + code: -2147220502 is code 1002, no CAD application.
    "No CAD application found: $($cad.ErrNumber) ($($cad.ErrSource))"
    exit 1
}
# Every argument up to the last one used is given; [Type]::Missing leaves an optional one out.
if ($cad.acSendCommand("_ID 10,20 ")) {
    $history = $null
    if ($cad.acGetHistory([ref]$history, "X =|Y =|Z =")) {
        "ID printed X=$($cad.vbVal($history[0])) Y=$($cad.vbVal($history[1]))"
    }
    $prompt = $null
    if ($cad.acGetPrompt([ref]$prompt)) { "prompt: $prompt" }
} else {
    "acSendCommand failed: $($cad.ErrNumber) ($($cad.ErrSource))"
}
[void][System.Runtime.InteropServices.Marshal]::ReleaseComObject($cad)
