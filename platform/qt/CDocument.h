// The document role of the document/view plumbing: a path, a title, the modified flag and the
// attached views. Reading and writing are the derived document's; failures come back here as
// a reason text and are shown to the user as a message box naming the file.
#pragma once

#include <QString>

#include <vector>

class CScrollView;

class CDocument {
public:
    CDocument();
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    virtual bool OnNewDocument();
    // Reads `path` through ReadDocument; on failure shows "Failed to open document." with the
    // file and the reason and returns false.
    virtual bool OnOpenDocument(const QString& path);
    // After a failed OnOpenDocument: true when the read had already changed the contents, so
    // they are neither the old document's nor the file's.
    bool IsReadPartial() const { return m_bReadPartial; }
    // Writes `path` through WriteDocument; on failure shows "Failed to save document." with the
    // file and the reason and returns false.
    virtual bool OnSaveDocument(const QString& path);
    // Document commands (Save, Save As); true when handled.
    virtual bool OnCmdMsg(int nID);

    // Save: to the document's path, or through Save As when it has none.
    bool DoFileSave();
    // Save As: asks for a file when `path` is empty. Returns true when the file was written.
    bool DoSave(const QString& path);

    void SetPathName(const QString& path, bool bAddToMRU = true);
    // The document has no file any more: Save asks for one.
    void ClearPathName() { m_strPathName.clear(); }
    const QString& GetPathName() const { return m_strPathName; }
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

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

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bReadPartial = false;
    std::vector<CScrollView*> m_views;
};
