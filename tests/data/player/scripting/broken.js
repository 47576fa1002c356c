// Does not compile: the error is said once, not every frame.
function Update( {
