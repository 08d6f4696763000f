#pragma once

// The program's own full-screen browser for files and folders: a folder tree above a file list
// (Name, Size, Date) with a draggable divider, three view modes on the menu bar, extension filters
// and a choice between picking files and picking a whole folder (optionally with its sub-folders or
// with all their files). The caller sets the options, runs it modally and reads `results` and
// `currentFolder` after OK.
//
//   FilePickerDialog picker;
//   picker.startFolder = settings.readString(u"Path_Background");
//   picker.includeExtensions = u"bmp,jpg,gif,png,BMP,JPG,GIF,PNG";
//   if (picker.exec(id()) == ui::idOk)
//       for (const std::u16string& path : picker.results) ...

#include "app/lockscreen/SkinnedDialog.h"
#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/FileTime.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeViewNumbers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

namespace ui {
    class ListView;
    class TreeView;
} // namespace ui

class FilePickerDialog : public SkinnedDialog {
public:
    enum class ViewMode { bothPanes = 0, treeOnly = 1, listOnly = 2 };
    enum class PickMode { file, folder };

    // One listed file, referred to by its list item's value.
    struct FileRecord {
        std::uint32_t attributes = 0;
        kernel::FileTime lastWrite;
        std::uint64_t size = 0;
        std::u16string name;
    };

    FilePickerDialog();
    ~FilePickerDialog() override;

    // Options, set before exec(). Extension filters are plain substring searches of a file's
    // extension (the text after its last dot) in the filter text, so ".kvenc" admits "kvenc".
    // The folder opened first, a full path (the leading backslash optional); empty: only the root.
    std::u16string startFolder;
    // "*" admits every extension.
    std::u16string includeExtensions = u"*";
    std::u16string excludeExtensions;
    // When not empty, only files whose extension is found in it are shown.
    std::u16string onlyExtensions;
    // A picked folder delivers its files (and on request its sub-folders' files) instead of itself.
    bool deliverFolderContents = false;

    // The folder selected in the tree, ending with a backslash; kept after the dialog ended.
    std::u16string currentFolder;
    // The chosen paths after OK: files with their folder, folders ending with a backslash.
    std::vector<std::u16string> results;

    ViewMode viewMode() const { return viewMode_; }
    // 0 none, +k ascending, -k descending on column k (1 Name, 2 Size, 3 Date).
    int sortState() const { return sortState_; }
    PickMode pickMode() const { return pickMode_; }
    int treeHeight() const { return treeHeight_; }

    // The list's Size text: bytes, else whole K above 1024 bytes, else whole M above 1 M.
    static std::u16string sizeText(std::uint64_t bytes);
    // The list's Date text from a local time: hour:minute month/day/year without leading zeros.
    static std::u16string dateText(const kernel::SystemTime& local);

protected:
    bool onInitDialog() override;
    // Enter picks as the menu bar's OK does, and only when that is enabled.
    void onOK() override;
    void onCommand(std::uint32_t id, std::uint32_t code, ui::WindowId from) override;
    std::uint32_t onNotify(ui::NotifyHeader& header) override;
    void onPaint(gfx::DeviceContext& context, const gfx::Rect& update) override;
    void onSize(int width, int height) override;
    void onSettingChange(std::uint32_t flags, std::uint32_t detail) override;
    void onStylusDown(int x, int y) override;
    void onStylusMove(int x, int y) override;
    void onStylusUp(int x, int y) override;

    ui::TreeView& tree() const;
    ui::ListView& list() const;

private:
    void createMenuBar();
    void layoutMenuBar();
    void layOutPanes();
    // The area the panes share: below the title strip, down to the menu bar.
    gfx::Rect paneArea() const;
    int shownTreeHeight() const;
    gfx::Rect dividerRect() const;

    ui::TreeItem insertFolder(ui::TreeItem parent, const std::u16string& name);
    void expandOnce(ui::TreeItem item);
    std::u16string folderPathOf(ui::TreeItem item) const;
    void openStartFolder();
    void folderSelected(ui::TreeItem item);
    void treeShowedFolders();

    void fillList();
    bool listsFile(const kernel::FindEntry& entry) const;
    void sortList();
    void columnClicked(int column);
    void showSortArrow();
    std::uint32_t customDraw(ui::NotifyHeader& header) const;
    void listClicked();

    void setViewMode(ViewMode mode);
    void updateOkButton(bool enabled);
    int askYesNo(std::u16string_view question);
    void deliverResults();
    void appendFilesBelow(const std::u16string& folder, bool withSubfolders);
    void appendSubfoldersBelow(const std::u16string& folder);

    ui::ImageList sortArrows_;
    std::vector<FileRecord> records_;
    ViewMode viewMode_ = ViewMode::bothPanes;
    int sortState_ = 0;
    PickMode pickMode_ = PickMode::file;
    int treeHeight_ = 0;
    bool listStale_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
};

} // namespace kv
