/*
 * Default behaviour for streams that override neither flushing nor naming.
 */
#include "CByteStream.h"

CByteStream::~CByteStream() = default;

void CByteStream::Flush() { }

std::string CByteStream::Name() const { return "the input"; }
