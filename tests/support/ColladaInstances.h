#pragma once
// COLLADA documents that show one piece of shared geometry many times,
// made from a real exporter's file: its <instance_geometry> or
// <instance_controller> of a given url (with the materials and skeletons it
// binds) is repeated in `count` new nodes laid out on a square grid,
// directly or through <instance_node> of one library node holding it.

#include <cmath>
#include <string>

namespace TessTest {

enum class ColladaInstancing {
    Direct,      // each new node holds a copy of the instance element
    LibraryNode, // each new node instances one library node that holds it
};

// The document with the new nodes at the start of its visual scene ("" when
// it has no instance of the url, "#Cube-mesh" for example, or no visual
// scene). Node k stands at (spacing * (column - side / 2), spacing * (row -
// side / 2), 0) of the grid, side = ceil(sqrt(count)).
inline std::string RepeatColladaInstance(const std::string& document, const std::string& url, int count,
                                         ColladaInstancing how, double spacing = 1.0)
{
    size_t start = std::string::npos, end = std::string::npos;
    for (const char* kind : {"geometry", "controller"}) {
        start = document.find(std::string("<instance_") + kind + " url=\"" + url + "\"");
        if (start == std::string::npos) continue;
        const size_t close = document.find('>', start);
        if (close == std::string::npos) return "";
        const std::string closing = std::string("</instance_") + kind + ">";
        end = document[close - 1] == '/' ? close + 1 : document.find(closing, close);
        if (end != std::string::npos && document[close - 1] != '/') end += closing.size();
        break;
    }
    const size_t scene = document.find("<visual_scene");
    const size_t sceneOpen = scene == std::string::npos ? scene : document.find('>', scene);
    if (start == std::string::npos || end == std::string::npos || sceneOpen == std::string::npos) return "";
    const std::string instance = document.substr(start, end - start);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const std::string shown = how == ColladaInstancing::Direct ? instance : "<instance_node url=\"#Shared\"/>";
    std::string nodes;
    for (int k = 0; k < count; ++k) {
        const double x = spacing * (k % side - side / 2), y = spacing * (k / side - side / 2);
        nodes += "<node id=\"Copy" + std::to_string(k) + "\" name=\"Copy" + std::to_string(k) + "\"><translate>"
                 + std::to_string(x) + " " + std::to_string(y) + " 0</translate>" + shown + "</node>\n";
    }
    std::string out = document.substr(0, sceneOpen + 1) + nodes + document.substr(sceneOpen + 1);
    if (how == ColladaInstancing::LibraryNode) {
        const size_t scenes = out.find("<library_visual_scenes");
        if (scenes == std::string::npos) return "";
        out.insert(scenes, "<library_nodes><node id=\"Shared\" name=\"Shared\">" + instance
                                   + "</node></library_nodes>\n");
    }
    return out;
}

} // namespace TessTest
