#pragma once
// The window placement store: a window restores its outer rectangle from its
// own registry key as the first step of FormCreate and stores it as the whole
// of FormClose. Each window names its key.
#include <QString>

class FormBase;

// Top, Left, Width, Height applied in this order, each as read; the first
// value that cannot be read ends the restore silently. Only a complete
// restore switches the window to Designed.
void RestorePlacement(FormBase &window, const QString &key);

// Creates the key and writes Top, Left, Width, Height as dword values, with
// one store of the hive. A refused store raises RegistryError for "Top"
// for the default error report, and none of the four is kept.
void StorePlacement(const FormBase &window, const QString &key);
