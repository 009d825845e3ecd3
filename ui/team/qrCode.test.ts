import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { choisirVersion, construireSymboleQr, encoderQrSvg, PREFIXE_DATA_URI_SVG, svgQr } from './qrCode';

const dossier = mkdtempSync(join(tmpdir(), 'mavelo-qr-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

/** Renders the data URI's SVG to PNG and reads it back with a standard reader, as raw bytes. */
function lireAvecZbar(uri: string, nom: string): Buffer {
  const svg = join(dossier, `${nom}.svg`);
  const png = join(dossier, `${nom}.png`);
  writeFileSync(svg, decodeURIComponent(uri.slice(PREFIXE_DATA_URI_SVG.length)));
  execFileSync('rsvg-convert', ['-o', png, svg], { stdio: ['ignore', 'ignore', 'ignore'] });
  return execFileSync('zbarimg', ['--raw', '-q', '-Sbinary', png], { stdio: ['ignore', 'pipe', 'ignore'] });
}

/** A join-link-like text of exactly `n` ASCII bytes, ending with a code. */
const lien = (n: number): string => ('http://192.168.1.20:8787/rejoindre-equipe?invite=' + 'x'.repeat(n)).slice(0, n - 6) + '042917';

describe('encoderQrSvg', () => {
  it.each([
    [17, 1],
    [18, 2],
    [32, 2],
    [53, 3],
    [60, 4],
    [78, 4],
    [106, 5],
    [134, 6],
    [154, 7],
    [192, 8],
  ])('%i bytes give version %i, which any reader decodes', (n, version) => {
    const texte = lien(n);
    expect(new TextEncoder().encode(texte).length).toBe(n);
    expect(choisirVersion(n)).toBe(version);
    const s = construireSymboleQr(texte);
    expect([s.version, s.taille]).toEqual([version, 17 + 4 * version]);
    expect(lireAvecZbar(encoderQrSvg(texte, 240), `v${version}-${n}`).toString('utf8')).toBe(texte);
  });

  it('counts non-ASCII characters by their UTF-8 bytes and carries them intact', () => {
    // Nine characters each, but 17 and 18 bytes: the second needs version 2.
    expect(construireSymboleQr('ééééééééx').version).toBe(1);
    expect(construireSymboleQr('ééééééééé').version).toBe(2);
    const texte = 'Équipe – Bacongo, Lékéti';
    const lienAccentue = 'http://bureau.local/rejoindre-equipe?invite=042917&nom=Ndinga-Mbemba-Élodie';
    for (const [nom, t] of [
      ['accents', texte],
      ['lien-accentue', lienAccentue],
    ]) {
      expect(lireAvecZbar(encoderQrSvg(t), nom)).toEqual(Buffer.from(t, 'utf8'));
    }
  });

  it('cuts a text over 192 bytes to its first 192 in a version-8 symbol', () => {
    const texte = 'a'.repeat(150) + 'b'.repeat(100);
    const s = construireSymboleQr(texte);
    expect([s.version, s.octetsPris]).toEqual([8, 192]);
    expect(lireAvecZbar(encoderQrSvg(texte), 'coupe').toString()).toBe(texte.slice(0, 192));
  });

  it('keeps each copy of the format information readable on its own', () => {
    const texte = lien(60);
    const s = construireSymboleQr(texte);
    const t = s.taille;
    // The two format areas of the standard: around the top-left finder, and split between
    // the top-right and bottom-left finders (the dark module left alone).
    const autourHautGauche: [number, number][] = [];
    for (let i = 0; i <= 8; i++) if (i !== 6) autourHautGauche.push([8, i], [i, 8]);
    const partage: [number, number][] = [];
    for (let i = 0; i < 8; i++) partage.push([8, t - 1 - i]);
    for (let i = 0; i < 7; i++) partage.push([t - 1 - i, 8]);
    for (const [nom, zone] of [
      ['haut-gauche', autourHautGauche],
      ['partagee', partage],
    ] as const) {
      const modules = s.modules.slice();
      for (const [l, c] of zone) modules[l * t + c] ^= 1;
      const uri = PREFIXE_DATA_URI_SVG + encodeURIComponent(svgQr({ ...s, modules }, 240));
      expect(lireAvecZbar(uri, `format-${nom}`).toString(), nom).toBe(texte);
    }
  });

  it('draws an SVG of the asked size with a quiet zone, percent-encoded', () => {
    const uri = encoderQrSvg('a', 200);
    expect(uri.startsWith(PREFIXE_DATA_URI_SVG)).toBe(true);
    expect(uri.slice(PREFIXE_DATA_URI_SVG.length)).not.toMatch(/[<>"# ,]/);
    const svg = decodeURIComponent(uri.slice(PREFIXE_DATA_URI_SVG.length));
    expect(svg).toContain('width="200" height="200" viewBox="0 0 29 29"');
    expect(svg).toContain('fill="#FFFFFF"');
    // The top-left finder's corner module sits at (4, 4) after the quiet zone.
    expect(svg).toMatch(/d="M4,4h1v1h-1zM5,4h1v1h-1z/);
  });
});
