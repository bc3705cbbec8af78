/*
 * Creates the black off-screen image, raising a side of zero or less to one pixel.
 */
#include "CBackBufferDC.h"

#include <algorithm>

CBackBufferDC::CBackBufferDC(QWidget*, int nWidth, int nHeight)
    : m_nWidth(std::max(nWidth, 1))
    , m_nHeight(std::max(nHeight, 1))
{
    m_bitmap = QImage(m_nWidth, m_nHeight, QImage::Format_RGB32);
    m_bitmap.fill(Qt::black);
}

CBackBufferDC::~CBackBufferDC() = default;
