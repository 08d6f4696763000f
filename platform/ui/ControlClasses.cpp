/*
 * Maps window class names to functions that make controls, in one table shared by the whole
 * process. The table starts with the library's own kinds; add() appends a row or replaces the
 * factory of the row whose name matches ignoring case, and make() looks a name up and runs its
 * factory. A mutex guards the rows, so both calls may come from different threads. The control
 * make() returns has no parent or window yet: the caller must still call create() on it.
 */
#include "platform/ui/ControlClasses.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListNumbers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ListViewNumbers.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Static.h"
#include "platform/ui/Trackbar.h"
#include "platform/ui/TreeView.h"

#include <mutex>
#include <string>
#include <vector>

namespace kv::ui {

namespace {
    struct Entry {
        std::u16string className;
        ControlClasses::Factory factory;
    };

    template<typename T> ControlClasses::Factory factoryOf()
    {
        return [] { return std::make_unique<T>(); };
    }

    struct Table {
        std::mutex mutex;
        // The class library's own kinds; a new kind of control adds its row here.
        std::vector<Entry> entries {
            { std::u16string(controlClass::button), factoryOf<Button>() },
            { std::u16string(controlClass::staticText), factoryOf<Static>() },
            { std::u16string(controlClass::edit), factoryOf<Edit>() },
            { std::u16string(controlClass::listBox), factoryOf<ListBox>() },
            { std::u16string(controlClass::comboBox), factoryOf<ComboBox>() },
            { std::u16string(controlClass::progressBar), factoryOf<ProgressBar>() },
            { std::u16string(controlClass::trackbar), factoryOf<Trackbar>() },
            { std::u16string(controlClass::listView), factoryOf<ListView>() },
            { std::u16string(controlClass::treeView), factoryOf<TreeView>() },
        };
    };

    Table& table()
    {
        // Built on the first call, so an add() from another file's static initialiser already
        // finds the library's rows in place.
        static Table instance;
        return instance;
    }
} // namespace

void ControlClasses::add(std::u16string_view className, Factory factory)
{
    std::lock_guard lock(table().mutex);
    // Replacing in place keeps names unique: adding "button" changes the BUTTON row, and make()
    // then returns the program's class for both spellings.
    for (Entry& entry : table().entries)
        if (kernel::detail::equalsIgnoringCase(entry.className, className)) {
            entry.factory = std::move(factory);
            return;
        }
    table().entries.push_back({ std::u16string(className), std::move(factory) });
}

std::unique_ptr<Control> ControlClasses::make(std::u16string_view className)
{
    // The factory is copied out and run after the lock is released, because a control's
    // constructor that itself called add() or make() would otherwise deadlock on the mutex. It
    // stays empty for an unknown name, which gives nullptr.
    Factory factory;
    {
        std::lock_guard lock(table().mutex);
        for (const Entry& entry : table().entries)
            if (kernel::detail::equalsIgnoringCase(entry.className, className))
                factory = entry.factory;
    }
    return factory ? factory() : nullptr;
}

} // namespace kv::ui
