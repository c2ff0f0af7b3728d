#pragma once

// Command identifiers of the viewer's menus, buttons and accelerators. The
// numbers are fixed: the menu items and the buttons that carry the same command
// share one, and the key table and the tests name commands by them.

namespace brisca {

inline constexpr int kIdBack = 32774;     // "戻る(&Y)", "前ﾍﾟｰｼﾞ(&B)", button back
inline constexpr int kIdForward = 32775;  // "進む(&Z)", "次ﾍﾟｰｼﾞ(&N)", button forward
inline constexpr int kIdTextLarge = 32776;     // "大(&L)"
inline constexpr int kIdTextMedium = 32777;    // "中(&M)"
inline constexpr int kIdTextSmall = 32778;     // "小(&S)"
inline constexpr int kIdContents = 32779;      // "目次(&T)"
inline constexpr int kIdEditPage = 32780;      // "ページの編集(&E)..."
inline constexpr int kIdBookList = 32785;      // "ﾌﾞｯｸ一覧(&B)"
inline constexpr int kIdClose = 32786;         // "閉じる(&X)" (hides the window)
inline constexpr int kIdTrayExit = 32787;      // tray "終了(&X)"; also the File menu's
                                               // "終了(&Q)..." where the desktop has no tray
inline constexpr int kIdRegisterBook = 32789;  // "ブックの登録(&O)..."
inline constexpr int kIdPrintPreview = 32790;  // "印刷プレビュー(&V)..."
inline constexpr int kIdSaveBookAs = 32793;    // "名前を付けてブックを保存(&S)..."
inline constexpr int kIdDeleteBook = 32794;    // "表示中のブックを削除"
inline constexpr int kIdHelpManual = 32796;    // "説明書(&M)"
inline constexpr int kIdFilePrint = 57607;     // "印刷(&P)...", Ctrl+P
inline constexpr int kIdAppAbout = 0xE140;     // "ﾊﾞｰｼﾞｮﾝ情報(&A)..."
inline constexpr int kIdNextPane = 57680;      // F6
inline constexpr int kIdPrevPane = 57681;      // Shift+F6

// Search, bookmarks and publishing.
inline constexpr int kIdSearch = 32800;          // "検索(&F)...", Ctrl+F
inline constexpr int kIdToggleBookmark = 32801;  // "しおりを挟む/外す(&M)", keypad "."
inline constexpr int kIdBookmarkList = 32802;    // "しおり一覧(&L)", keypad Enter
inline constexpr int kIdExportSite = 32803;      // "Webページに書き出す(&W)..."
inline constexpr int kIdExportPdf = 32804;       // "PDFに書き出す(&D)..."

// Text size steps the menus pass to the document.
inline constexpr int kTextSizeSmall = 0;
inline constexpr int kTextSizeMediumView = 1;  // medium from the page view
inline constexpr int kTextSizeMediumBar = 2;   // medium from the navigation bar
inline constexpr int kTextSizeLarge = 3;

}  // namespace brisca
