#include "detect/detect_package.h"

#include <sys/stat.h>

#include "detect/classify.h"
#include "detect/metadata.h"
#include "detect/unzip.h"

namespace edorix::detect {

namespace {

using platform::copyReplacing;
using platform::createFolder;
using platform::folderExists;
using platform::KillPath;
using platform::RemoveDir;

constexpr int kPauses = 10;

void pause(const DetectHooks& hooks) {
  if (!hooks.pause) return;
  for (int i = 0; i < kPauses; ++i) hooks.pause();
}

// Nothing from an earlier document may remain, and nothing of this one stays.
// Whatever stands at the UnpackFolder's path and is not a real folder (a link
// above all) goes as itself, so nothing is ever unpacked or emptied through it.
void clearWorkspace(const TempWorkspace& workspace) {
  struct stat st {};
  if (::lstat(workspace.unpackFolder().c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    KillPath(workspace.unpackFolder());
  RemoveDir(workspace.unpackFolder());
  KillPath(workspace.packageCopy());
}

}  // namespace

PackageOutcome detectPackage(const TempWorkspace& workspace, const std::string& document,
                             const DetectHooks& hooks) {
  PackageOutcome outcome;
  clearWorkspace(workspace);
  if (!folderExists(workspace.workFolder())) createFolder(workspace.workFolder());
  if (!copyReplacing(document, workspace.packageCopy()))
    copyReplacing(document, workspace.packageCopy());
  pause(hooks);
  if (hooks.unpacking) hooks.unpacking(workspace.packageCopy());
  UnzipToFolder(workspace.unpackFolder(), workspace.packageCopy());
  pause(hooks);
  if (folderExists(workspace.metadataFolder())) {
    outcome.hasMetadata = true;
    outcome.metadataLines = readMetadataLines(workspace.metadataFile());
    outcome.rows = ClassifyVersion(outcome.metadataLines);
  }
  clearWorkspace(workspace);
  return outcome;
}

}  // namespace edorix::detect
