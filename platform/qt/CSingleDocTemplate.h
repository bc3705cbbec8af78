// The single-document template: the document string, and where the application keeps its one
// document and frame. The application builds both itself.
#pragma once

#include <QString>
#include <QStringList>

class CDocument;
class CFrameWnd;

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

    explicit CSingleDocTemplate(const QString& docString);

    QString GetDocString(DocStringIndex index) const;
    // The filter's extension without its dot, as the file dialogs take it.
    QString GetDefaultExt() const;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    void SetWindow(CDocument* pDocument, CFrameWnd* pFrame)
    {
        m_pDocument = pDocument;
        m_pFrame = pFrame;
    }

private:
    QStringList m_docStrings;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};
