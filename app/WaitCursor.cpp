/*
 * Connects the core's busy hooks to Qt's override cursor, which is a stack: each begin needs its
 * matching end.
 */
#include "app/WaitCursor.h"

#include <QApplication>
#include <QCursor>

#include "platform/BusyIndicator.h"

namespace {

void BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void EndWaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace

void InstallWaitCursor() { SetBusyHooks(BeginWaitCursor, EndWaitCursor); }
