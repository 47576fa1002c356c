// Never returns: the script time limit stops it, once, and the document
// plays on.
Log('stuck compiled');
function Update() {
    while (true) {}
}
