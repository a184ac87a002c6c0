#pragma once

#include "common/result.h"
#include "engine/network/network_profile.h"

#include <QByteArray>
#include <QString>

class QPainter;

// The longitudinal profile as drawing files. Each file is laid out by LayOutProfile, so the three
// show the same drawing, and each is written whole or not at all. SVG and PDF need a
// QGuiApplication (the texts are set in a system font); DXF does not.

// Paints the drawing in millimetres of paper, its top left corner at the painter's origin: for
// the files below and for a view on the screen.
void PaintProfile(QPainter& painter, const ProfileDrawing& drawing);

// The file's content: a bad setting refuses, as LayOutProfile does.
Result<QByteArray> ProfileSvg(const NetworkProfile& profile, const ProfileSettings& settings);
Result<QByteArray> ProfilePdf(const NetworkProfile& profile, const ProfileSettings& settings);
Result<QByteArray> ProfileDxf(const NetworkProfile& profile, const ProfileSettings& settings);

Status WriteProfileSvg(const QString& path, const NetworkProfile& profile,
                       const ProfileSettings& settings);
Status WriteProfilePdf(const QString& path, const NetworkProfile& profile,
                       const ProfileSettings& settings);
Status WriteProfileDxf(const QString& path, const NetworkProfile& profile,
                       const ProfileSettings& settings);
