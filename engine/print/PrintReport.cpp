// PrintReport: the print run, from the print dialog to the last page.
#include "engine/print/PrintReport.h"

#include <cstring>
#include <string>

#include "engine/ReportLine.h"
#include "engine/print/ReportFields.h"
#include "platform/fs/Today.h"
#include "platform/ui/DC.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintDlg.h"
#include "platform/ui/PrinterDC.h"

namespace {

const char* const kDocName = "Tarnwick Report";
constexpr int kMargin = 50;

// The dialog's device records, where it gave any.
void FreeDeviceRecords(PRINTDLG& pd) {
    if (pd.hDevMode != nullptr) {
        GlobalFree(pd.hDevMode);
    }
    if (pd.hDevNames != nullptr) {
        GlobalFree(pd.hDevNames);
    }
}

// Prints the page's header at (50, 50); the height of its text extent.
int PrintHeader(CDC* pDC, const fs::Date& date, int nPage) {
    const CString header = PrintHeaderText(date.nDay, date.nMonth, date.nYear, nPage);
    pDC->TextOut(kMargin, kMargin, header, header.GetLength());
    return pDC->GetTextExtent(header, header.GetLength()).cy;
}

}  // namespace

CString PrintHeaderText(int nDay, int nMonth, int nYear, int nPage) {
    CString s;
    s.Format("Tarnwick Printout                 %d-%d-%d                          Page %d", nDay,
             nMonth, nYear, nPage);
    return s;
}

void PrintReport(const CReportList& report, HWND hWndOwner) {
    const fs::Date today = fs::Today();
    int nPage = 1;

    PRINTDLG pd;
    pd.lStructSize = 52;
    pd.hwndOwner = hWndOwner;
    pd.Flags = PD_RETURNDC;
    if (!PrintDlg(&pd)) {
        FreeDeviceRecords(pd);
        MessageBox(hWndOwner, "Operation Cancelled.", "Tarnwick", MB_OK);
        return;
    }
    CDC* pDC = CDC::FromHandle(pd.hDC);
    Escape(pd.hDC, STARTDOC, static_cast<int>(std::strlen(kDocName)), kDocName, nullptr);
    const int nPageHeight = pDC->GetDeviceCaps(VERTRES);
    const lst::CListStore& lines = report.Store();
    const int nLines = lines.GetCount();

    int h = PrintHeader(pDC, today, nPage);
    int y = kMargin + 3 * h;
    for (int i = 0; i < nLines; ++i) {
        const std::string line(lines.GetText(i));
        const int w0 = pDC->GetTextExtent("0", 1).cx;
        // The one reader of a line's fields, as the window draws them.
        const ReportLineFields f = ReadReportLine(line, lines.GetItemData(i), report.m_nSortMode);
        DrawReportFields(pDC, kMargin, y, w0, f, report.m_nSortMode);
        h = pDC->GetTextExtent(line.data(), static_cast<int>(line.size())).cy;
        y += h;
        // Made after every line, the last included: a report whose last line ends a page
        // ends with a page that holds only its header.
        if (y > nPageHeight) {
            Escape(pd.hDC, NEWFRAME, 0, nullptr, nullptr);
            ++nPage;
            h = PrintHeader(pDC, today, nPage);
            y = kMargin + 3 * h;
        }
    }
    Escape(pd.hDC, NEWFRAME, 0, nullptr, nullptr);
    Escape(pd.hDC, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(pd.hDC);
    FreeDeviceRecords(pd);
}
