#include "detect/detect_package.h"

#include <optional>
#include <string_view>
#include <utility>

#include "detect/classify.h"
#include "detect/metadata.h"
#include "detect/unzip.h"
#include "platform/log.h"

namespace edorix::detect {

namespace {

using platform::FolderStatus;
using platform::openFolderBelow;
using platform::removeEntry;

constexpr int kPauses = 10;
const std::string kPackageCopy = TempWorkspace::kPackageCopyName;
const std::string kUnpackFolder = TempWorkspace::kUnpackFolderName;
const std::string kMetadataFolder = kUnpackFolder + "/" + TempWorkspace::kMetadataFolderName;

void pause(const DetectHooks& hooks) {
  if (!hooks.pause) return;
  for (int i = 0; i < kPauses; ++i) hooks.pause();
}

// Nothing from an earlier document may remain, and nothing of this one stays.
// Whatever stands at the UnpackFolder's name in the open root `root` and is not a
// real folder (a link above all) goes as itself, so nothing is ever unpacked or
// emptied through it.
void clearWorkspace(int root) {
  platform::OpenedFolder unpack = openFolderBelow(root, kUnpackFolder);
  if (unpack.status == FolderStatus::Ok)
    platform::emptyFolder(std::move(unpack.fd));
  else if (unpack.status != FolderStatus::Missing)
    removeEntry(root, kUnpackFolder);
  removeEntry(root, kPackageCopy);
}

// A step of detecting `document` that failed and is passed over, for the log.
void skipped(const std::string& document, std::string_view why) {
  platform::logSkipped(platform::LogCategory::Detect, "detecting " + document, why);
}

// The metadata lines of the unpacked package in the open root `root`; nothing
// when it has no MetadataFolder. Anything else at that name counts as the folder,
// as the attribute test of the folder's name lets it pass, and then holds no lines.
// No link below the root is followed.
std::optional<std::vector<std::string>> metadataIn(int root) {
  const platform::OpenedFolder folder = openFolderBelow(root, kMetadataFolder);
  if (folder.status == FolderStatus::NotAFolder || folder.status == FolderStatus::IsLink)
    return std::vector<std::string>();
  if (folder.status != FolderStatus::Ok) return std::nullopt;
  return metadataLines(XmlDocument::load(folder.fd.get(), TempWorkspace::kMetadataFileName));
}

}  // namespace

PackageOutcome detectPackage(const TempWorkspace& workspace, const std::string& document,
                             const DetectHooks& hooks) {
  PackageOutcome outcome;
  // Every step works inside the open root. Without one (-1) each of them fails
  // on the descriptor and is skipped; the pauses and the notice still come.
  const platform::UniqueFd rootFd = workspace.openRoot();
  const int root = rootFd.get();
  if (root < 0) skipped(document, "the workspace cannot be opened");
  clearWorkspace(root);
  if (!platform::copyReplacing(document, root, kPackageCopy) &&
      !platform::copyReplacing(document, root, kPackageCopy)) {
    skipped(document, "it cannot be copied into the workspace");
  }
  pause(hooks);
  if (hooks.unpacking) hooks.unpacking(workspace.packageCopy());
  if (const UnzipResult unzipped = UnzipToFolder(root, kUnpackFolder, kPackageCopy);
      !unzipped.ok()) {
    skipped(document, unzipped.description());  // what was unpacked before the stop still counts
  }
  pause(hooks);
  if (auto lines = metadataIn(root)) {
    outcome.hasMetadata = true;
    outcome.metadataLines = std::move(*lines);
    outcome.rows = ClassifyVersion(outcome.metadataLines);
  } else {
    skipped(document, "it has no metadata folder");
  }
  clearWorkspace(root);
  return outcome;
}

std::vector<std::string> readWorkspaceMetadata(const TempWorkspace& workspace) {
  const platform::UniqueFd root = workspace.openRoot();
  return metadataIn(root.get()).value_or(std::vector<std::string>());
}

}  // namespace edorix::detect
