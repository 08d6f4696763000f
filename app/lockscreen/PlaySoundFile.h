#pragma once

// Plays one of the program's sounds: the file chosen in the options when it exists, else the
// program's own default of that name in the "Sounds\" folder beside the program file. The call is
// synchronous: it returns when the sound has finished.
//
//   std::u16string file = Settings().LockFile();
//   PlaySoundFile(file, u"Lock.wav");

#include <string>
#include <string_view>

namespace kv {

// `path` is the caller's copy of the setting; it becomes the default file's path when the chosen
// file is missing. True when a sound played; a missing default plays nothing and says so only here.
bool PlaySoundFile(std::u16string& path, std::u16string_view defaultName);

} // namespace kv
