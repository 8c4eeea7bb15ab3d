#pragma once

#include "printopts/joboptions.h"

namespace edorix::printopts::ui {

struct OptionPanelControls;
class ChosenPdfFolder;
class Form5;

// The conversion job's options as the never-shown panel, the chosen PDF folder and the
// merged-file dialog hold them at this moment; file names as the file system's bytes.
JobOptions readJobOptions(const OptionPanelControls& panel, const ChosenPdfFolder& pdfFolder,
                          const Form5& form5);

}  // namespace edorix::printopts::ui
