// A device program that shows the file picker with the options of its command line and writes
// what happens to "\PickerProbe.log" in the device root, one line each.
//
// Command line: options separated by '|': "start=FOLDER", "include=TEXT", "exclude=TEXT",
// "only=TEXT" and "contents" (the folder-contents switch).
//
//   rows TREE_ROW LIST_ROW LIST_HEADER     once the picker is set up
//   sort STATE IMAGE IMAGE IMAGE           after each column click: the sort state and each
//                                          column's header image (-1 none)
//   view MODE                              after each view-mode command (0 both, 1 tree, 2 list)
//   end RESULT                             when the picker ended (1 OK, 2 Cancel), followed by
//   mode file|folder, folder CURRENT and one "result PATH" per result in order

#include "app/crypto/FilePickerDialog.h"
#include "app/lockscreen/Scale.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceNumbers.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/TextConversion.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/TreeView.h"
#include "tests/scenarios/programs/ProbeJournal.h"

#include <string>

namespace ui = kv::ui;
using kv::kernel::toUtf16;
using kv::kernel::toUtf8;

namespace {

class ProbePicker : public kv::FilePickerDialog {
public:
    explicit ProbePicker(Journal& journal)
        : journal_(journal)
    {
    }

protected:
    bool onInitDialog() override
    {
        const bool focusFirst = FilePickerDialog::onInitDialog();
        journal_.line("rows " + std::to_string(tree().rowHeight()) + " " + std::to_string(list().rowHeight())
            + " " + std::to_string(list().headerHeight()));
        return focusFirst;
    }

    std::uint32_t onNotify(ui::NotifyHeader& header) override
    {
        const std::uint32_t answer = FilePickerDialog::onNotify(header);
        if (header.controlId == kv::res::control::pickerList
            && header.code == ui::notification::listViewColumnClick) {
            std::string line = "sort " + std::to_string(sortState());
            for (int column = 0; column < list().columnCount(); ++column)
                line += " " + std::to_string(list().column(column)->image);
            journal_.line(line);
        }
        return answer;
    }

    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override
    {
        FilePickerDialog::onCommand(id, code, from);
        if (id == kv::res::command::pickerBothPanes || id == kv::res::command::pickerTreeOnly
            || id == kv::res::command::pickerListOnly)
            journal_.line("view " + std::to_string(static_cast<int>(viewMode())));
    }

private:
    Journal& journal_;
};

void applyOption(kv::FilePickerDialog& picker, const std::u16string& option)
{
    const std::size_t equals = option.find(u'=');
    const std::u16string name = option.substr(0, equals);
    const std::u16string value
        = equals == std::u16string::npos ? std::u16string {} : option.substr(equals + 1);
    if (name == u"start")
        picker.startFolder = value;
    else if (name == u"include")
        picker.includeExtensions = value;
    else if (name == u"exclude")
        picker.excludeExtensions = value;
    else if (name == u"only")
        picker.onlyExtensions = value;
    else if (name == u"contents")
        picker.deliverFolderContents = true;
}

} // namespace

int main()
{
    ui::setProgramResources(kv::res::programResources());
    kv::setDisplayDpi(kv::readDisplayDpi());
    Journal journal("PickerProbe");
    ProbePicker picker(journal);
    const std::u16string commandLine = kv::kernel::commandLine();
    for (std::size_t start = 0; start <= commandLine.size();) {
        const std::size_t end = std::min(commandLine.find(u'|', start), commandLine.size());
        if (end > start)
            applyOption(picker, commandLine.substr(start, end - start));
        start = end + 1;
    }
    const int result = picker.exec();
    journal.line("end " + std::to_string(result));
    journal.line(picker.pickMode() == kv::FilePickerDialog::PickMode::file ? "mode file" : "mode folder");
    journal.line("folder " + toUtf8(picker.currentFolder));
    for (const std::u16string& path : picker.results)
        journal.line("result " + toUtf8(path));
    return 0;
}
