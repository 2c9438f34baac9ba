// The family base's two small data sets: the medal table (the missions whose completion earns
// the battle medals) and the e-mail list the pilot receives as the missions advance, with the
// family monitor's inbox page.
#pragma once

#include <stdint.h>

enum { FRONTEND_MEDALS = 20 };
// Mission id of each battle medal (entry j is medal j + 1), read once at start-up.
extern int32_t g_medalValues[FRONTEND_MEDALS];
extern int32_t g_medalCount;
// Reads "frontres\medals\medals.txt": 0 when it is missing (the table stays empty), else the
// result of closing it.
int FrontendMedals_LoadTable(void);

enum {
    FRONTEND_EMAIL_SENDER_BYTES = 64,
    FRONTEND_EMAIL_SUBJECT_BYTES = 128,
    FRONTEND_EMAIL_BODY_BYTES = 1024,
    // Read states kept in the pilot record, for message indexes below this.
    FRONTEND_EMAIL_STATUS_SLOTS = 100,
};
struct FrontendEmailEntry {
    int32_t availability;  // the mission id from which the message is delivered
    int32_t index;         // its place in the file, and in the pilot's status bytes
    char sender[FRONTEND_EMAIL_SENDER_BYTES];
    char subject[FRONTEND_EMAIL_SUBJECT_BYTES];
    char body[FRONTEND_EMAIL_BODY_BYTES];  // source lines joined by '$'
};
static_assert(sizeof(FrontendEmailEntry) == 1224, "e-mail entry");
extern FrontendEmailEntry *g_frontendEmailEntries;
extern int32_t g_frontendEmailCount;
extern int32_t g_frontendEmailSelectedRow;
extern int32_t g_frontendEmailScrollOffset;

// Reads "missions\email.txt" up to the loaded tour mission (all of it without one) and sorts
// it; 0. A missing, empty or unreadable file, or no memory, leaves no entries.
int FrontendEmail_LoadList(void);
void FrontendEmail_FreeList(void);
// By the pilot's sort mode: 0/1 index, 2/3 sender, 4/5 read state, 6/7 subject (odd modes the
// exact reverse of even ones), above 7 the order as read. 0 without a list, else 1.
int FrontendEmail_SortEntries(void);
// Comparators for the sort: -1 or 1, never 0; ties go to the higher index first.
int FrontendEmail_CompareByIndex(const void *a, const void *b);
int FrontendEmail_CompareByFrom(const void *a, const void *b);
int FrontendEmail_CompareByStatus(const void *a, const void *b);
int FrontendEmail_CompareBySubject(const void *a, const void *b);
// A message's read state: 0 not delivered, 1 unread, 2 read. Indexes without a status byte read
// 0 and are never written, so the bytes after the status table stay untouched.
int32_t FrontendEmail_GetStatus(int32_t index);
void FrontendEmail_SetStatus(int32_t index, int32_t status);
// The family monitor's inbox page: the sortable list and the selected message; 1.
int FrontendEmail_DrawInbox(void);
