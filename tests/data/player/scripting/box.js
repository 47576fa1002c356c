// Moves "Box" across the screen by the layer's time, colours it from a JSON
// text fetched over HTTP, writes into "Text", and ends the player at 2 s.
var layer = Document.FindLayer('Scripted');
var box = layer.FindNode('Box');
Log('compiled at ' + UpdateContext.LocalTime + ' in layer ' + layer.GetName());
layer.FindNode('Text').SetText('Grüße');
Log('text Grüße');
var colour = ParseJSON(HTTPGet('HTTP_URL'));
if (colour) {
    box.SetString('Material.Colour', [colour.rgb[0], colour.rgb[1], colour.rgb[2], 1].join());
    Log('colour ' + box.GetString('Material.Colour') + ' ' + colour.name);
}
var exiting = false;
function Update() {
    // From x = -1.5 at 0 s to +1.5 at 2 s.
    box.SetFloat('Transform.Position X', UpdateContext.LocalTime / 100 * 1.5 - 1.5);
    if (UpdateContext.LocalTime >= 200 && !exiting) {
        exiting = true;
        Log('exit at ' + UpdateContext.LocalTime);
        RequestExit();
    }
}
function OnKeyPress(key) {
    Log('key ' + key + ' at ' + UpdateContext.LocalTime + ' x ' + box.GetFloat('Transform.Position X'));
}
