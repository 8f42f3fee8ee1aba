// "Esporta annotazioni" of the library window's menu "File": the bookmarks,
// notes and highlights of the selected book, written to a web page and a
// plain text file that the user names.
#pragma once

class TMainForm;

void exportAnnotations(TMainForm& library);
