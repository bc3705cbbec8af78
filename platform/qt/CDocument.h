// The document role of the document/view plumbing: a path, a title, the modified flag and the
// attached views. Reading and writing are the derived document's; a failure goes back to the
// caller as the text to show the user, naming the file and the reason.
#pragma once

#include <QString>

#include <vector>

class CScrollView;
class CSingleDocTemplate;

class CDocument {
public:
    CDocument();
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    virtual bool OnNewDocument();
    // Reads `path` through ReadDocument; on failure puts "Failed to open document." with the
    // file and the reason into `message` and returns false.
    virtual bool OnOpenDocument(const QString& path, QString& message);
    // After a failed OnOpenDocument: true when the read had already changed the contents, so
    // they are neither the old document's nor the file's.
    bool IsReadPartial() const { return m_bReadPartial; }
    // Writes `path` through WriteDocument; on failure puts "Failed to save document." with the
    // file and the reason into `message` and returns false.
    virtual bool OnSaveDocument(const QString& path, QString& message);

    // Save: to the document's path, or through Save As when it has none.
    bool DoFileSave(QString& message);
    // Save As: asks for a file when `path` is empty. True when the file was written; false
    // with an empty message when the user cancelled the dialog.
    bool DoSave(const QString& path, QString& message);

    // The file dialogs take the extension and the filter from the template.
    void SetDocTemplate(CSingleDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void SetPathName(const QString& path);
    // The document has no file any more: Save asks for one.
    void ClearPathName() { m_strPathName.clear(); }
    const QString& GetPathName() const { return m_strPathName; }
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }

    bool IsModified() const { return m_bModified; }
    // The frame's title shows an asterisk after the document's name while it is modified.
    void SetModifiedFlag(bool bModified = true);
    // Before a modified document is lost (New, Open, a drop, Exit, closing the window): asks
    // whether to save it. True to go on (saved, or discarded); false when the user cancelled
    // or the save failed (the frame has shown why).
    virtual bool SaveModified();

    void AddView(CScrollView* pView);
    void RemoveView(CScrollView* pView);
    CScrollView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

protected:
    // Implemented by the document: read or write the whole file; on failure return false and
    // put a short reason for the user into `reason`.
    virtual bool ReadDocument(const QString& path, QString& reason) = 0;
    virtual bool WriteDocument(const QString& path, QString& reason) = 0;
    // Called by ReadDocument when it fails after it had begun to change the contents.
    void SetReadPartial() { m_bReadPartial = true; }

private:
    void UpdateFrameTitles();

    CSingleDocTemplate* m_pDocTemplate = nullptr;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bReadPartial = false;
    std::vector<CScrollView*> m_views;
};
