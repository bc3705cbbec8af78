#include "CByteStream.h"

CByteStream::~CByteStream() = default;

void CByteStream::Flush() { }
