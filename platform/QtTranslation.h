#pragma once
// Qt's own texts in Japanese, and Japanese as the default locale.

// Qt draws some texts itself: the open dialog's columns and places, the
// boxes' context menus. Loads Qt's own Japanese translation
// (qtbase_ja.qm from Qt's translations folder) into the application and
// makes Japanese the default locale, whatever the environment's locale,
// so that those texts and the dialog's dates are Japanese as well. Needs the
// application object; a second call does nothing. False when the
// translation cannot be loaded (Qt's texts then stay English).
bool UseJapaneseQtTexts();
