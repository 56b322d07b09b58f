#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a class list like a school's export for the list benchmarks: number, name,
birth date, class and a parent's telephone, `;`-separated UTF-8 with a byte-order mark.
The same seed gives the same list.

    make_list.py ROWS OUT.csv
"""
import random
import sys

NAMES = ["Çağrı Güneş", "İlayda Işık", "Şükrü Öztürk", "Gülşen Ağaoğlu", "Ömer Çelik",
         "Ayşe Yıldız", "Emre Doğan", "Zeynep Kılıç", "Mehmet Şahin", "Elif Aydın"]


def main(rows, path):
    random.seed(7)
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        f.write("Sıra No;Adı Soyadı;Doğum Tarihi;Sınıfı;Veli Telefonu\r\n")
        for i in range(rows):
            d, m, y = random.randint(1, 28), random.randint(1, 12), random.randint(2016, 2022)
            f.write(f"{i + 1};{random.choice(NAMES)};{d:02}.{m:02}.{y};1-A;0532 {i % 1000:03} 22 33\r\n")


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2])
