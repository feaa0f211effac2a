#pragma once

#include <QUtf8StringView>
#include <QtGlobal>

// A row to put into a list at a given place: its text column, RowData and
// check state.
struct PlacedRow
{
    int row; // its index once every placed row is in
    QUtf8StringView text;
    qint32 data;
    int check;
};
