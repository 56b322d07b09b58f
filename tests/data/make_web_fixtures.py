#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the web-page and Unicode text fixtures of html_table_test and csv_test, and the
# seeds of the html fuzz target (and a UTF-16 one for the csv target): class lists as
# Turkish school web systems' "Excel'e aktar" buttons save them (an HTML table in
# Windows-1254, named .xls), a UTF-8 page with a layout table before the list, and what
# Excel's "Unicode Metin" writes. Run once from anywhere; the output is committed, and
# the bytes come out the same on every run.
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "fuzz", "corpus")

# (number, school number, name, sex, birth date): Ə and ə (Azerbaijani) are not in
# Windows-1254, so that the web system writes them as character references.
STUDENTS = [
    (1, 1021, "ÇAĞRI ÖZTÜRK", "Erkek", "15.03.2019"),
    (2, 1022, "Şükrü IŞIK", "Erkek", "01.12.2018"),
    (3, 1023, "İPEK GÜNEŞ", "Kız", "30.09.2019"),
    (4, 1024, "Rəşad ƏLİYEV", "\u00a0", "29.02.2020"),
    (5, 1025, "Gülşen Doğan & Kaya", "Kız", "31.12.2018"),
]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\u00a0", "&nbsp;")


def web_list():
    """What a PHP page behind an "Excel'e aktar" button sends, saved as .xls."""
    rows = []
    for number, school_number, name, sex, born in STUDENTS:
        rows.append(
            f"<tr><td>{number}</td><td>{school_number}</td><td>{escape(name)}</td>"
            f"<td>{escape(sex)}</td>"
            f"<td style=\"mso-number-format:'dd\\.mm\\.yyyy'\">{born}</td></tr>"
        )
    page = (
        '<html xmlns:o="urn:schemas-microsoft-com:office:office" '
        'xmlns:x="urn:schemas-microsoft-com:office:excel" '
        'xmlns="http://www.w3.org/TR/REC-html40">\r\n'
        "<head>\r\n"
        '<meta http-equiv="Content-Type" content="text/html; charset=windows-1254">\r\n'
        "<!--[if gte mso 9]><xml><x:ExcelWorkbook><x:ExcelWorksheets><x:ExcelWorksheet>"
        "<x:Name>Sınıf Listesi</x:Name><x:WorksheetOptions><x:DisplayGridlines/>"
        "</x:WorksheetOptions></x:ExcelWorksheet></x:ExcelWorksheets></x:ExcelWorkbook>"
        "</xml><![endif]-->\r\n"
        "<style>\r\ntd { mso-number-format:\"\\@\"; }\r\n"
        "br { mso-data-placement:same-cell; }\r\n</style>\r\n"
        "</head>\r\n<body>\r\n"
        "<table border=1>\r\n"
        "<tr><td colspan=5 align=center><b>ATATÜRK İLKOKULU<br>\r\n"
        "2024-2025 1/A Sınıfı Öğrenci Listesi</b></td></tr>\r\n"
        "<tr><th>S.No</th><th>Okul No</th><th>Adı Soyadı</th><th>Cinsiyeti</th>"
        "<th>Doğum Tarihi</th></tr>\r\n"
        + "\r\n".join(rows)
        + "\r\n<tr><td colspan=4 align=right>Toplam</td><td>5 öğrenci</td></tr>\r\n"
        "</table>\r\n</body>\r\n</html>\r\n"
    )
    return page.encode("cp1254", errors="xmlcharrefreplace")


def two_tables():
    """A UTF-8 page: a layout table first, then the list with a caption."""
    return """<!DOCTYPE html>
<html lang="tr">
<head>
  <meta charset="utf-8">
  <title>e-Okul | Sınıf Listesi</title>
  <style>table.duzen { width: 100%; }</style>
  <script>var ornek = "<table><tr><td>betik</td></tr></table>";</script>
</head>
<body>
<table class="duzen">
  <tr>
    <td><img src="logo.png" alt="Okul logosu"></td>
    <td>Hoş geldiniz, <b>Öğretmen</b> | <a href="cikis.php">Çıkış</a></td>
  </tr>
</table>
<table class="liste">
  <caption>1-B Sınıfı
      Öğrenci Listesi</caption>
  <thead>
    <tr>
      <th>Sıra</th>
      <th>Adı
          Soyadı</th>
      <th>Doğum Tarihi</th>
    </tr>
  </thead>
  <tbody>
    <tr>
      <td>1</td>
      <td>  Zeynep   ÇELİK </td>
      <td>05.03.2018</td>
    </tr>
    <tr><td>2</td><td>Ali <br> KAYA</td><td>12.11.2017</td></tr>
    <tr><td>3</td><td>Elif &amp; Nur <!-- ikinci ad -->Şahin</td><td>2018-07-09</td></tr>
  </tbody>
</table>
</body>
</html>
""".encode("utf-8")


def unicode_text():
    """Excel's "Unicode Metin": UTF-16LE after FF FE, tabs, CRLF, quotes only where a
    field has one. Python's "utf-16" codec writes the same bytes on a little-endian
    machine; the mark is written by hand so that any machine does."""
    lines = [
        "S.No\tOkul No\tAdı Soyadı\tDoğum Tarihi",
        "1\t1021\tÇAĞRI ÖZTÜRK\t15.03.2019",
        "2\t1022\tŞükrü Işık\t01.12.2018",
        "3\t1023\tİpek Güneş, Gül\t30.09.2019",
        '4\t1024\t"Ayşe ""Nur"" Yılmaz"\t29.02.2020',
    ]
    return ("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-16-le")


# Small pages for the fuzzer to start from: spans, nesting, the other encodings.
SEEDS = {
    "spans.html": b"<table><tr><td rowspan=2>a<td colspan=2>b<td>c<tr><td>d<td rowspan=0>e"
    b"<tbody><tr><td colspan=3 rowspan=3>f</td><td>g</tr><tr><td>h</td></tr></table>",
    "nested.html": b"<table><caption>Liste</caption><tr><td>a<table><tr><td>b</td></tr></table>"
    b"c<br>d<div>e</div></td><th>f</th></tr></table><table></table>",
    "iso88599.html": b'<meta http-equiv=content-type content="text/html;charset=ISO-8859-9">'
    b"<table><tr><td>\xdd\xfe\xfd\x80</td></tr></table>",
    "utf16be.html": "\ufeff<table><tr><td>Öğrenci 😀</td></tr></table>".encode("utf-16-be"),
    "no_table.html": b"<html><body><p>Tablo yok &amp; liste yok</p></body></html>",
}


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    html_corpus = os.path.join(CORPUS, "html")
    os.makedirs(html_corpus, exist_ok=True)
    for name, data in [("web_listesi.xls", web_list()), ("web_iki_tablo.html", two_tables())]:
        write(os.path.join(HERE, name), data)
        write(os.path.join(html_corpus, name), data)
    for name, data in SEEDS.items():
        write(os.path.join(html_corpus, name), data)
    write(os.path.join(HERE, "unicode_metin.txt"), unicode_text())
    write(os.path.join(CORPUS, "csv", "utf16le_tab"), unicode_text())


if __name__ == "__main__":
    main()
