import { describe, expect, it } from 'vitest';
import { aujourdhui, isoVersFrancais, masquerDate, segmentAuCurseur, verifierDate, verifierDateSaisie } from './dates';

describe('date check', () => {
  it.each([
    ['20/11/2026', { valide: true, iso: '2026-11-20' }],
    [' 29/02/2028 ', { valide: true, iso: '2028-02-29' }],
    ['01/01/1900', { valide: true, iso: '1900-01-01' }],
    ['31/12/2100', { valide: true, iso: '2100-12-31' }],
    ['1/1/2026', { valide: false, message: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }],
    ['2026-11-20', { valide: false, message: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }],
    ['15/13/2026', { valide: false, message: 'Le mois doit être compris entre 01 et 12.' }],
    ['01/01/1899', { valide: false, message: "L'année doit être comprise entre 1900 et 2100." }],
    ['31/04/2026', { valide: false, message: "La date 31/04/2026 n'existe pas dans le calendrier." }],
    ['00/01/2026', { valide: false, message: "La date 00/01/2026 n'existe pas dans le calendrier." }],
    ['29/02/2027', { valide: false, message: "La date 29/02/2027 n'existe pas dans le calendrier." }],
    ['31/02/2026', { valide: false, message: "La date 31/02/2026 n'existe pas dans le calendrier." }],
  ])('%s', (texte, attendu) => {
    expect(verifierDate(texte)).toEqual(attendu);
  });

  it.each([
    ['', true, 'La date est obligatoire (format JJ/MM/AAAA).'],
    ['', false, undefined],
    ['3', true, undefined],
    ['32', true, 'Le jour doit être compris entre 01 et 31.'],
    ['00', true, 'Le jour doit être compris entre 01 et 31.'],
    ['15/1', true, undefined],
    ['15/13', true, 'Le mois doit être compris entre 01 et 12.'],
    ['15/12/20', true, undefined],
    ['31/04/2026', true, "La date 31/04/2026 n'existe pas dans le calendrier."],
  ])('while typing %j (required %s)', (texte, obligatoire, message) => {
    const r = verifierDateSaisie(texte, obligatoire);
    expect(r.valide ? undefined : r.message).toBe(message);
  });

  it('masks typed and pasted text', () => {
    expect(['2', '20', '201', '2011', '20112', '20112026', '2011202699', '20/11/2026', '2026-11-20T10:00'].map(masquerDate)).toEqual([
      '2',
      '20',
      '20/1',
      '20/11',
      '20/11/2',
      '20/11/2026',
      '20/11/2026',
      '20/11/2026',
      '20/11/2026',
    ]);
  });

  it('converts ISO and gives segments and today', () => {
    expect(isoVersFrancais('2026-11-20T08:00:00.000Z')).toBe('20/11/2026');
    expect(isoVersFrancais('bonjour')).toBe('bonjour');
    expect([0, 2, 3, 5, 6, 10].map((p) => segmentAuCurseur(p).debut)).toEqual([0, 0, 3, 3, 6, 6]);
    expect(aujourdhui(new Date(2026, 0, 5))).toBe('05/01/2026');
  });
});
