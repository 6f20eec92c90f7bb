#pragma once

#include <string>

namespace norvanta {

// Full path of the running executable (from /proc/self/exe), or the path set for tests.
std::string ProgramPath();
// The folder that holds the executable, with a trailing "/".
std::string ProgramFolder();
// Lets tests place the program (and so its settings, language files and plug-ins) elsewhere;
// an empty path goes back to the real one.
void SetProgramPathForTesting(const std::string& path);

// "Plugins/jhead" beside the program: the picture tool for the picture tags.
std::string PictureToolPath();
bool PictureToolPresent();

} // namespace norvanta
