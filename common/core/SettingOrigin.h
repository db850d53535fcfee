// Where a setting's value came from: read from the device (a reply of its field's form), set by the
// user, loaded from a parameter file, or not read. A value that was not read has no value at all, so it
// cannot be written back; a download, write or save that would send one sends nothing and names it.
#pragma once

#include <string>
#include <vector>

namespace setting {

enum class Origin { NotRead, Read, User, File };

// The words a refusal ends with: what was about to happen ("downloading", "writing", "saving").
// "A could not be read from the device; read it again or set it before downloading." (several names
// joined by ", " and "and"; after the first eight, "and N more"). Without an action (a read that
// left them not read): "A could not be read from the device."
std::string NotReadMessage(const std::vector<std::string>& names, const std::string& action = "downloading");

}  // namespace setting
