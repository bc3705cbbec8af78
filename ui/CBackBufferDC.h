// An off-screen picture that owns its pixels: m_nWidth x m_nHeight in QImage::Format_RGB32,
// black when created (never stale memory).
#pragma once

#include <QImage>

class QWidget;

class CBackBufferDC {
public:
    // The window is the one the buffer is shown on; its pixel ratio is not applied, the
    // buffer is in device-independent pixels like the view's layout.
    CBackBufferDC(QWidget* pWnd, int nWidth, int nHeight);
    ~CBackBufferDC();
    CBackBufferDC(const CBackBufferDC&) = delete;
    CBackBufferDC& operator=(const CBackBufferDC&) = delete;

    QImage m_bitmap;
    int m_nWidth;
    int m_nHeight;
};
