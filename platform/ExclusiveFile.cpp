// A file opened for reading without sharing: what both systems share.
#include "platform/ExclusiveFile.h"

ExclusiveFile::ExclusiveFile(const QString &path) : file_(path) {}

ExclusiveFile::~ExclusiveFile()
{
    Close();
}

bool ExclusiveFile::refuse(Refusal refusal, SystemError error)
{
    refusal_ = refusal;
    error_ = error;
    return false;
}
