// The frame window role: holds the active view as its central widget, keeps the title as
// "<document> - <application>", and opens files dropped on it.
#pragma once

#include <QMainWindow>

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

    virtual void OnUpdateFrameTitle();
    // After every New and Open, once the view was laid out: the title, and whatever else the
    // frame shows of the document.
    virtual void InitialUpdateFrame();
    // Frame commands; true when handled.
    virtual bool OnCmdMsg(int nID);

    void DragAcceptFiles(bool bAccept = true);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CScrollView* m_pViewActive = nullptr;
};
