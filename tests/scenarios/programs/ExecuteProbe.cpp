// Shell-executes what its command line names, "VERB|FILE|PARAMETERS", and exits with the error the
// call gave, all 32 bits of it (0 when it started something).

#include "platform/kernel/Process.h"
#include "platform/shell/ShellExecute.h"

int main()
{
    const std::u16string line = kv::kernel::commandLine();
    const std::size_t first = line.find(u'|');
    const std::size_t second = line.find(u'|', first + 1);
    if (first == std::u16string::npos || second == std::u16string::npos)
        return 255;
    kv::shell::ShellExecuteInfo info;
    info.verb = line.substr(0, first);
    info.file = line.substr(first + 1, second - first - 1);
    info.parameters = line.substr(second + 1);
    kv::kernel::exitProcess(kv::shell::shellExecute(info).error);
}
