// The old run-time library's path splitter.
#include "platform/PathSplitter.h"

namespace {
// Cuts a path into drive, directory, name and extension from its text alone, without asking the
// file system. SplitPath takes off the drive, walks back to the last separator and divides the
// rest at its last dot. The four texts joined in order give the path again, and the parts bits
// follow from which are not empty.
bool IsSeparator(QChar ch)
{
    return ch == u'\\' || ch == u'/';
}

bool HasWildcard(const QString &text)
{
    return text.contains(u'*') || text.contains(u'?');
}
} // namespace

SplitPathResult SplitPath(const QString &path)
{
    SplitPathResult result;
    qsizetype start = 0;
    if (path.size() >= 2 && path.at(1) == u':') {
        result.drive = path.left(2);
        start = 2;
    }

    // The last component begins after the last separator, or after the drive.
    qsizetype componentStart = path.size();
    // Stopping at start keeps the drive out: "C:file" gives the name "file" and no directory.
    while (componentStart > start && !IsSeparator(path.at(componentStart - 1)))
        --componentStart;

    const QString component = path.mid(componentStart);
    // These name folders, so "a\.." is all directory, with no name or extension.
    if (component == u"." || component == u"..") {
        result.directory = path.mid(start);
    } else {
        result.directory = path.mid(start, componentStart - start);
        // "a.tar.gz" gives "a.tar" and ".gz"; ".cfg" gives an empty name and the extension ".cfg".
        const qsizetype dot = component.lastIndexOf(u'.');
        if (dot >= 0) {
            result.name = component.left(dot);
            result.extension = component.mid(dot);
        } else {
            result.name = component;
        }
    }

    if (!result.extension.isEmpty())
        result.parts |= EXTENSION;
    if (!result.name.isEmpty())
        result.parts |= FILENAME;
    if (!result.directory.isEmpty())
        result.parts |= DIRECTORY;
    if (!result.drive.isEmpty())
        result.parts |= DRIVE;
    if (HasWildcard(result.name) || HasWildcard(result.extension))
        result.parts |= WILDCARDS;
    return result;
}
