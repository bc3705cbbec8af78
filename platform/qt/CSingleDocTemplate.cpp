/*
 * Splits the document string once into parts found by position: an empty part keeps its place, and
 * one past the end reads as empty.
 */
#include "CSingleDocTemplate.h"

CSingleDocTemplate::CSingleDocTemplate(const QString& docString)
    : m_docStrings(docString.split(QLatin1Char('\n')))
{
}

QString CSingleDocTemplate::GetDocString(DocStringIndex index) const
{
    return index < m_docStrings.size() ? m_docStrings.at(index) : QString();
}

QString CSingleDocTemplate::GetDefaultExt() const
{
    QString ext = GetDocString(filterExt);
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}
