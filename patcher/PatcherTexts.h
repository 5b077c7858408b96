// The patcher's texts, as the player sees them (CP932 at run time).
#pragma once

namespace patcher {

inline constexpr char kCaption[] = "『霧葉２～夜想街路～』不具合修正プログラム";

inline constexpr char kGameLock[] = "moriha2_app";
inline constexpr char kMenuLock[] = "moriha2_menu";
inline constexpr char kPatcherLock[] = "moriha2_fix";

inline constexpr char kGameRuns[] =
    "『霧葉２～夜想街路～』が実行されています、終了後に再度当プログラムを実行して下さい。";
inline constexpr char kMenuRuns[] =
    "『霧葉２～夜想街路～』メニューが実行されています、終了後に再度当プログラムを実行して下さい。";
inline constexpr char kConfirm[] = "『霧葉２～夜想街路～』の不具合修正作業を開始します。\n"
                                   "このプログラムを開始する場合は、『霧葉２～夜想街路～』が、\n"
                                   "お客様のパソコンにインストールされている必要があります。\n"
                                   "\n"
                                   "不具合修正作業を開始しても宜しいでしょうか？";
inline constexpr char kNotInstalled[] = "『霧葉２～夜想街路～』がインストールされていません。";
inline constexpr char kNoInstallPath[] = "インストールパスの取得に失敗しました。";
// Each follows a file's name.
inline constexpr char kFileMissing[] = "が見つかりません。";
inline constexpr char kCopyFailed[] = "のコピーに失敗しました。";
inline constexpr char kDone[] = "不具合修正作業が完了しました。\n"
                                "『霧葉２～夜想街路～』を起動しゲームをお楽しみ下さい。";

// The registry value that holds the installation folder, and the most
// bytes (with its NUL) the patcher takes of it.
inline constexpr char kInstallPathValue[] = "INSTALL_PATH";
inline constexpr unsigned kMaxPath = 260;

} // namespace patcher
