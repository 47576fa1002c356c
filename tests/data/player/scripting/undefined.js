// Names a variable nobody defined: its Update throws every frame.
function Update() {
    Log(y + 1);
}
