#pragma once
// Rows printed by the Python oracles of the FBX tests: fields separated by " | ", each a list of numbers
// separated by white space.

#include <sstream>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestPaths.h"

namespace FbxOracleRows {

// The lines a script of tests/tools prints, run once by the system's Python.
inline std::vector<std::string> Lines(const std::string& script)
{
    std::istringstream text(
            TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/" + script));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// The fields of one row, in order (one field for a row without separators).
inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t bar = line.find(" | ", start);
        fields.push_back(line.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return fields;
        start = bar + 3;
    }
}

// The numbers of a field, up to the first word that does not read as one.
inline std::vector<double> Numbers(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> values;
    double v;
    while (in >> v) values.push_back(v);
    return values;
}

} // namespace FbxOracleRows
