// The single-document template: the document string and the factories of the one document,
// frame and view. The first New or Open creates all three; later ones reuse them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CDocument;
class CFrameWnd;
class CScrollView;

class CSingleDocTemplate {
public:
    // Parts of the document string, separated by '\n'.
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };

    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<CScrollView*(CFrameWnd*)>;

    CSingleDocTemplate(
        const QString& docString, DocumentFactory makeDocument, FrameFactory makeFrame, ViewFactory makeView);
    ~CSingleDocTemplate();

    QString GetDocString(DocStringIndex index) const;
    // The filter's extension without its dot, as the file dialogs take it.
    QString GetDefaultExt() const;

    // An empty path makes a new document, else opens that file. Returns null on failure; a
    // failed first New or Open leaves no window behind, a later failure keeps the document
    // (untitled and laid out again when the failed read had already changed it).
    CDocument* OpenDocumentFile(const QString& path);

    CDocument* GetDocument() const { return m_pDocument.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame.get(); }

private:
    bool CreateWindow();
    void DestroyWindow();
    void SetDefaultTitle();
    // The view's layout and the frame's title and command states, after a New or an Open.
    void UpdateViewAndFrame();

    QStringList m_docStrings;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::unique_ptr<CFrameWnd> m_pFrame;
    std::unique_ptr<CDocument> m_pDocument;
};
