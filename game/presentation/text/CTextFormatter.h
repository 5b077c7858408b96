// The text formatter: the one object that builds and measures message text.
//
// It holds the current text style and the inline icons of iconlist.csv.
// Every operation on message text is handed the MessageText to work on;
// the formatter keeps no per-window state. Text is appended with automatic
// line breaks at the style's width and kinsoku, then the whole record is
// laid out again into lines and positions.
#pragma once

#include "game/presentation/text/MessageText.h"
#include "game/presentation/text/TextStyle.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CDirectDrawSurface;
class CFileAccess;
class CTextRenderer;

struct IconEntry {
    char name[260];
    char file[260];
};

// A point of the text box, in the target surface.
struct TextPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TextPoint&) const = default;
};

class CTextFormatter {
public:
    static constexpr int kMaxIcons = 100;

    // The renderer (may be null) gives the font lists and takes the
    // escapement of vertical writing; it must outlive the formatter.
    explicit CTextFormatter(CTextRenderer* renderer = nullptr);

    void SetRenderer(CTextRenderer* renderer) { m_renderer = renderer; }
    CTextRenderer* GetRenderer() const { return m_renderer; }

    // Icons. LoadIconList answers 1 also when the list is missing (the
    // table then stays empty).
    int LoadIconList(CFileAccess& files);
    int LoadIconListFromBuffer(const char* buffer, std::size_t size);
    int FindIcon(const char* name) const;
    void GetIconFile(int index, char* buffer, std::size_t size) const;
    int GetIconCount() const { return m_iconCount; }
    static const char* IconListName() { return "iconlist.csv"; }

    // Style; each answers 1.
    int SetCharSize(int size);
    int SetPos(int x, int y);
    int SetColor(int r, int g, int b);
    int SetBox(int alignment, int width, int height);
    int SetFontFace(const char* name);
    int SetVertical(int flag);
    const TextStyle& GetStyle() const { return m_style; }
    TextStyle& GetStyle() { return m_style; }

    // Faces of the renderer's lists.
    int FindFontIndex(const char* name) const;
    int SelectFont(int index, int vertical);
    int SelectFontByName(const char* name);

    // Message text. string is NUL-terminated Shift-JIS; limit counts
    // records (characters), not bytes.
    int ClearMessage(MessageText& text) const;
    int AppendTextColor(MessageText& text, const char* string, int limit, int size, int r, int g, int b) const;
    int AppendText(MessageText& text, const char* string, int limit) const;
    int AppendRubyText(MessageText& text, const char* string, int limit, const char* ruby, int rubyLength) const;
    int AddRuby(MessageText& text, const char* ruby, int first, int last) const;
    int AddIcon(MessageText& text, const char* name) const;
    int SetMarkerStart(MessageText& text, int m, int index) const;
    int SetMarkerEnd(MessageText& text, int m, int index) const;
    int SetMarkerName(MessageText& text, int m, const char* name) const;

    static int IsNoLineStartChar(const char* bytes);
    static int IsNoLineEndChar(const char* bytes);

    int Layout(MessageText& text) const;
    int LayoutClamped(MessageText& text, int size) const;
    int GetRangeWidth(const MessageText& text, int a, int b) const;
    int LineOffset(const MessageText& text, int line) const;
    TextPoint CharPos(const MessageText& text, int i) const;
    TextPoint RubyCharPos(const MessageText& text, int r, int k) const;

    // A record read from a save file or the backlog: exactly
    // MessageText::kStoredSize bytes, checked field by field and laid out
    // again. 1 taken; 0 refused whole (logged), text left as it was.
    int RestoreMessage(MessageText& text, const std::uint8_t* bytes, std::size_t size) const;

    // Text reveal and page rendering (game/presentation/message/
    // CTextFormatterReveal.cpp).
    //
    // Reads a picture of the picture archive into the surface (1 loaded):
    // the inline icons of a rendered page.
    using PictureLoader = std::function<int(const char* name, CDirectDrawSurface& surface)>;
    void SetPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }
    static int ClearSurface(CDirectDrawSurface* surface);
    int SetCharFade(MessageText& text, int i, int state) const;
    int ShowAllChars(MessageText& text) const;
    int IsAllShown(const MessageText& text) const;
    int RenderMessage(const MessageText& text, CDirectDrawSurface* surface, int x, int y, int alternate,
                      int clear) const;
    int Render(const MessageText& text, CDirectDrawSurface* surface, int alternate, int clear) const;
    int RenderWithName(const MessageText& text, CDirectDrawSurface* surface, int x, int y, int alternate,
                       int clear) const;
    int RevealBlit(MessageText& text, CDirectDrawSurface* destination, int dx, int dy,
                   CDirectDrawSurface* textSurface, int alpha) const;
    int DrawTextColor(const char* string, CDirectDrawSurface* surface, int x, int y, int size, int r, int g,
                      int b) const;
    int DrawPlainText(const char* string, CDirectDrawSurface* surface, int x, int y) const;

private:
    void DrawRecord(const MessageText& text, int i, CDirectDrawSurface* surface, TextPoint at, int alternate) const;

    PictureLoader m_pictureLoader;
    CTextRenderer* m_renderer;
    TextStyle m_style;
    IconEntry m_icons[kMaxIcons];
    int m_iconCount = 0;
};
