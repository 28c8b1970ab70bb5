// One run of korvane-cli: the command table on the session's streams.
#include "cli/Commands.h"

#include "cli/CliSession.h"
#include "cli/CommandTable.h"
#include "platform/ProgramVersion.h"

namespace Commands {

int Run(const QStringList &arguments, const Streams &streams)
{
    CliSession session(streams);
    return session.Finish(CommandTable::Run(session, arguments));
}

QString Program()
{
    return QStringLiteral("korvane-cli");
}

QString VersionLine()
{
    return Program() + u' ' + QStringLiteral(KORVANE_VERSION);
}

} // namespace Commands
