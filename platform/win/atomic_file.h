#pragma once
// Replacing a whole file so that a reader, a crash or another user of the
// folder never sees a mix of old and new contents, and a planted link never
// redirects the write.
//
// The new contents go into a fresh temporary file of a unique name in the
// folder of the file replaced, created exclusively (an existing name, a link
// included, is never opened, let alone truncated), flushed to disk, then
// renamed over the file. A target that is a symbolic link replaces the file
// the link names (the link stays a link), as far as the kernel's guard for
// shared folders would follow it: a link in a sticky folder anyone may
// write is followed only when it belongs to this process's user or to the
// folder's owner, and is refused otherwise. A target that exists but is no
// regular file (a folder, a device, a pipe) is refused, and so is an
// existing file this process may not write. The replaced file keeps its
// permission bits; a new file gets the usual 0666 less the umask.

#include <filesystem>
#include <string_view>

namespace dtm::win {

// Ends the description of a link that is not followed, after the link's
// path (which may be a later link of the target's chain).
inline constexpr std::string_view kForeignLinkRefused =
    ": a link another user put in a folder anyone may write; not followed";

// Raises com::ComError 75 (Path/File access error) whose description is a
// whole sentence for the user: "<target>: not a regular file",
// "<link>" + kForeignLinkRefused, or "cannot write <target>: <reason>".
// The target is unchanged then and no temporary file is left behind.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents);

}  // namespace dtm::win
