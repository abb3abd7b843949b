#pragma once

#include <QImage>
#include <QList>
#include <QString>

// One line of catalogue.tsv: a picture's file name (relative to the images folder),
// its size in device-independent pixels, how it is drawn and the label it carries.
struct Artwork
{
    QString name;
    int width = 0;
    int height = 0;
    QString style;
    QString label;
};

// The catalogue's pictures, in its order; empty with a reason in *error when it cannot
// be read or a line is malformed.
QList<Artwork> readCatalogue(const QString &path, QString *error);

// The picture drawn at the scale (1 or 2). A label that does not fit at a readable size
// leaves a reason in *error.
QImage drawArtwork(const Artwork &artwork, qreal scale, QString *error);

// "qv_mess_but03.gif" -> "qv_mess_but03@2x.gif", as QIcon and QImageReader name 2x files.
QString doubleName(const QString &path);
