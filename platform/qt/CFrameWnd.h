// The frame window role: holds the active view as its central widget, keeps the title as
// "<document> - <application>", hands files dropped on it to OnDropFiles, and asks before
// closing over a modified document.
#pragma once

#include <QMainWindow>
#include <QStringList>

class CDocument;
class CScrollView;

class CFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Builds the frame's bars; false fails the frame's creation.
    virtual bool LoadFrame();
    void SetActiveView(CScrollView* pView);
    CScrollView* GetActiveView() const { return m_pViewActive; }
    CDocument* GetActiveDocument() const;

    // The application's name, the second part of the title.
    void SetAppName(const QString& name) { m_strAppName = name; }
    // "<document> - <application>", with "*" after the document's name while it is modified.
    virtual void OnUpdateFrameTitle(const QString& docTitle, bool bModified = false);
    // After every New and Open, once the view was laid out: whatever the frame shows of the
    // document besides its title.
    virtual void InitialUpdateFrame();

    // Shows a failure (of an open, a save) to the user.
    void ShowFailure(const QString& text);

    void DragAcceptFiles(bool bAccept = true);

protected:
    // The local files of a drop, in order.
    virtual void OnDropFiles(const QStringList& paths);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CScrollView* m_pViewActive = nullptr;
    QString m_strAppName;
};
