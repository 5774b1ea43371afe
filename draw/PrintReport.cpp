// SPDX-License-Identifier: MIT
// PrintReport: the print run, from the print dialog to the last page.
#include "draw/PrintReport.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "draw/ReportFields.h"
#include "engine/report/ReportLine.h"
#include "engine/report/TextRoutines.h"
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

// The columns of the whole report: its widest figure and count.
ReportColumns ColumnsOf(const CReportList& report) {
    ReportColumns columns;
    ReportLineFields fields;
    for (int i = 0; i < report.GetCount(); ++i) {
        ReadReportLine(report.m_nSortMode, report.Line(i), &fields);
        columns.Take(fields);
    }
    return columns;
}

// One report line as printed lines: the name cut into the parts that fit between where the
// name's text starts and the right margin. The first part keeps the blank that begins the name
// field by size; the field's filling blanks are not printed.
struct PrintedLine {
    std::string_view lead;  // the blank before the name, or nothing
    std::vector<std::string_view> parts;
};

PrintedLine CutName(CDC* pDC, std::string_view name, SortMode nSortMode, int cxWidth) {
    PrintedLine out;
    if (TraitsOf(nSortMode).bFigureFirst && !name.empty() && name.front() == ' ') {
        out.lead = name.substr(0, 1);
        cxWidth -= pDC->GetTextExtent(" ", 1).cx;
    }
    std::string_view rest = name.substr(out.lead.size());
    const std::size_t end = rest.find_last_not_of(' ');
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(0, end + 1);
    do {
        const std::size_t n = FittingPart(pDC, rest, cxWidth);
        out.parts.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    } while (!rest.empty());
    return out;
}

// The page as the lines were put down on it: widths of "0" and line heights, and the printable
// width and height, in device units.
struct PageMetrics {
    int w0, h, nWidth, nHeight;
};

// What the report could not read, after its lines (bAfterLines: there are some): an empty line,
// then the count and the first path together on one page, then each path, going on under
// itself, and its reason after it where it fits, else under it. *pY is the top of the next
// line; newPage() ends the page and starts the next below its header.
template <class NewPage>
void PrintUnread(CDC* pDC, std::span<const ReadFailure> unread, const PageMetrics& page,
                 bool bAfterLines, int* pY, NewPage newPage) {
    *pY += bAfterLines ? page.h : 0;
    if (bAfterLines && *pY + 2 * page.h > page.nHeight) {
        newPage();
    }
    const std::string counted = UnreadCountText(unread) + ":";
    pDC->TextOut(kMargin, *pY, counted.c_str(), static_cast<int>(counted.size()));
    *pY += page.h;
    const int xPath = kMargin + 2 * page.w0;
    const int xRight = page.nWidth - kMargin;
    std::string path;
    for (const ReadFailure& failure : unread) {
        if (!EscapeControlBytes(failure.path, &path)) {
            path = failure.path;
        }
        path += ':';
        int x = xPath;
        for (const std::string_view text :
             {std::string_view(path), std::string_view(failure.reason)}) {
            std::string_view rest = text;
            if (x > xPath) {
                const int cxBlank = pDC->GetTextExtent(" ", 1).cx;
                const int cxText =
                    pDC->GetTextExtent(text.data(), static_cast<int>(text.size())).cx;
                if (x + cxBlank + cxText <= xRight) {
                    x += cxBlank;
                } else {
                    x = xPath;
                    *pY += page.h;
                }
            }
            while (!rest.empty()) {
                if (x == xPath && *pY + page.h > page.nHeight) {
                    newPage();
                }
                const std::size_t n = FittingPart(pDC, rest, xRight - x);
                pDC->TextOut(x, *pY, rest.data(), static_cast<int>(n));
                x += pDC->GetTextExtent(rest.data(), static_cast<int>(n)).cx;
                rest.remove_prefix(n);
                if (!rest.empty()) {
                    x = xPath;
                    *pY += page.h;
                }
            }
        }
        *pY += page.h;
    }
}

}  // namespace

CString PrintHeaderText(int nDay, int nMonth, int nYear, int nPage) {
    CString s;
    s.Format("Tarnwick Printout                 %d-%d-%d                          Page %d", nDay,
             nMonth, nYear, nPage);
    return s;
}

void PrintReport(const CReportList& report, HWND hWndOwner, std::span<const ReadFailure> unread) {
    PRINTDLG pd;
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hWndOwner;
    pd.Flags = PD_RETURNDC;
    if (!PrintDlg(&pd)) {
        FreeDeviceRecords(pd);
        MessageBox(hWndOwner, "Operation Cancelled.", "Tarnwick", MB_OK);
        return;
    }
    PrintReportOn(report, pd.hDC, unread);
    DeleteDC(pd.hDC);
    FreeDeviceRecords(pd);
}

namespace {

// The print run from its start to its end: nLines lines whose fields fieldsOf(i, &fields) gives,
// laid out as nSortMode lays them out, in the columns given, then whatever tail(pDC, page,
// bPageHasLines, &y, newPage) prints after them.
template <class FieldsOf, class Tail>
void PrintDocument(HDC hDC, int nLines, SortMode nSortMode, const ReportColumns& columns,
                   FieldsOf fieldsOf, Tail tail) {
    const fs::Date today = fs::Today();
    int nPage = 1;
    CDC* pDC = CDC::FromHandle(hDC);
    Escape(hDC, STARTDOC, static_cast<int>(std::strlen(kDocName)), kDocName, nullptr);
    const int nPageHeight = pDC->GetDeviceCaps(VERTRES);
    const int nPageWidth = pDC->GetDeviceCaps(HORZRES);
    const int w0 = pDC->GetTextExtent("0", 1).cx;
    const int h = pDC->GetTextExtent("0", 1).cy;
    const int xName = kMargin + columns.NameColumn() * w0;
    int y = kMargin + 3 * PrintHeader(pDC, today, nPage);
    bool bPageHasLines = false;
    auto newPage = [&] {
        Escape(hDC, NEWFRAME, 0, nullptr, nullptr);
        ++nPage;
        y = kMargin + 3 * PrintHeader(pDC, today, nPage);
        bPageHasLines = false;
    };
    ReportLineFields f;
    std::string name;
    for (int i = 0; i < nLines; ++i) {
        fieldsOf(i, &f);
        // The parts stay views of the whole name while the first one is drawn in its field.
        name.swap(f.name);
        const PrintedLine printed = CutName(pDC, name, nSortMode, nPageWidth - kMargin - xName);
        const int nHeight = static_cast<int>(printed.parts.size()) * h;
        // A line goes on a page only when all of it ends above the printable height (unless no
        // page could hold it).
        if (bPageHasLines && y + nHeight > nPageHeight) {
            newPage();
        }
        f.name = std::string(printed.lead) + std::string(printed.parts[0]);
        DrawReportFields(pDC, kMargin, y, w0, f, nSortMode, columns);
        y += h;
        bPageHasLines = true;
        const int xMore = xName + (printed.lead.empty() ? 0 : pDC->GetTextExtent(" ", 1).cx);
        for (std::size_t k = 1; k < printed.parts.size(); ++k) {
            if (y + h > nPageHeight) {
                newPage();
            }
            const std::string_view part = printed.parts[k];
            pDC->TextOut(xMore, y, part.data(), static_cast<int>(part.size()));
            y += h;
            bPageHasLines = true;
        }
    }
    tail(pDC, PageMetrics{w0, h, nPageWidth, nPageHeight}, bPageHasLines, &y, newPage);
    Escape(hDC, NEWFRAME, 0, nullptr, nullptr);
    Escape(hDC, ENDDOC, 0, nullptr, nullptr);
}

}  // namespace

void PrintReportOn(const CReportList& report, HDC hDC, std::span<const ReadFailure> unread) {
    PrintDocument(
        hDC, report.GetCount(), report.m_nSortMode, ColumnsOf(report),
        // The one reader of a line's fields, as the window draws them.
        [&](int i, ReportLineFields* pFields) {
            ReadReportLine(report.m_nSortMode, report.Line(i), pFields);
        },
        [&](CDC* pDC, const PageMetrics& page, bool bPageHasLines, int* pY, auto& newPage) {
            if (!unread.empty()) {
                PrintUnread(pDC, unread, page, bPageHasLines, pY, newPage);
            }
        });
}

void PrintFieldLines(std::span<const ReportLineFields> lines, std::span<const std::string> after,
                     HWND hWndOwner) {
    PRINTDLG pd;
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hWndOwner;
    pd.Flags = PD_RETURNDC;
    if (!PrintDlg(&pd)) {
        FreeDeviceRecords(pd);
        MessageBox(hWndOwner, "Operation Cancelled.", "Tarnwick", MB_OK);
        return;
    }
    PrintFieldLinesOn(lines, after, pd.hDC);
    DeleteDC(pd.hDC);
    FreeDeviceRecords(pd);
}

void PrintFieldLinesOn(std::span<const ReportLineFields> lines, std::span<const std::string> after,
                       HDC hDC) {
    ReportColumns columns;
    for (const ReportLineFields& fields : lines) {
        columns.Take(fields);
    }
    PrintDocument(
        hDC, static_cast<int>(lines.size()), SORT_ALPHA, columns,
        [&](int i, ReportLineFields* pFields) { *pFields = lines[static_cast<std::size_t>(i)]; },
        [&](CDC* pDC, const PageMetrics& page, bool bPageHasLines, int* pY, auto& newPage) {
            if (after.empty()) {
                return;
            }
            *pY += bPageHasLines ? page.h : 0;
            // The texts after the lines stay together on one page where one can hold them.
            if (bPageHasLines && *pY + static_cast<int>(after.size()) * page.h > page.nHeight) {
                newPage();
            }
            for (const std::string& text : after) {
                std::string_view rest = text;
                do {
                    if (*pY + page.h > page.nHeight) {
                        newPage();
                    }
                    const std::size_t n = FittingPart(pDC, rest, page.nWidth - 2 * kMargin);
                    pDC->TextOut(kMargin, *pY, rest.data(), static_cast<int>(n));
                    rest.remove_prefix(n);
                    *pY += page.h;
                } while (!rest.empty());
            }
        });
}
