import Dexie from 'dexie';
import { beforeEach, describe, expect, it } from 'vitest';
import { baseNeuve } from '../core/baseNeuve';
import { CATALOGUE, moduleParId, type DescripteurChamp, type DescripteurModule } from '../core/catalogue';
import { genererCode } from '../core/codesAutomatiques';
import { type Acteur, type Fiche, type ValeursFiche } from '../core/fiche';
import { chargerListe } from '../core/liste';
import { formaterNombreFrancais } from '../core/nombres';
import { enregistrerNouvellesFiches } from '../core/enregistrementNouvellesFiches';
import { champCsv, decouperLignesCsv, decouperLignesCsvParTranches, lireLigneCsv } from './csvCellules';
import { texteCsv } from './csvExport';
import { RAISON_STOCKAGE_PLEIN, raisonEcritureRefusee } from '../core/echecStockage';
import { messageMontantEntier } from '../core/formulaire';
import { enregistrerLignes, messageBilanImport, messageImportCsv } from './csvImport';
import {
  champsDesColonnes,
  lignesDepuisTexte,
  lireFichierCsv,
  type LectureCsv,
  type LignesCsv,
  MESSAGE_CSV_ILLISIBLE,
  MESSAGE_CSV_TROP_GROS,
  MESSAGE_CSV_VIDE,
  nombreCsv,
  TAILLE_MAX_CSV,
} from './csvLecture';

const m1 = moduleParId('module1')!;
const m5 = moduleParId('module5')!;
const MIDI = new Date(2026, 11, 2, 12, 0, 0);

/** Every record a successful reading gives. */
function fiches(lecture: LectureCsv): ValeursFiche[] {
  expect(lecture.ok).toBe(true);
  return lecture.ok ? Array.from({ length: lecture.lignes.nombre }, (_, i) => lecture.lignes.ligne(i).fiche) : [];
}

describe('CSV cells', () => {
  it.each([
    ['plain text', 'Zone B', 'Zone B'],
    ['semicolon', 'a;b', '"a;b"'],
    ['double quote', 'le "Grand"', '"le ""Grand"""'],
    ['comma only', 'Brazzaville, Moungali', 'Brazzaville, Moungali'],
    ['LF inside', 'ligne 1\nligne 2', '"ligne 1\nligne 2"'],
    ['CR inside', 'a\rb', '"a\rb"'],
    ['accents', 'Hélène — côtière', 'Hélène — côtière'],
    ['number', 25000, '25000'],
    ['negative number', -5000, '-5000'],
    ['negative number as text', '-5000', '-5000'],
    ['missing value', undefined, ''],
    ['null', null, ''],
    ['formula "="', '=1+1', "'=1+1"],
    ['formula "+"', '+242 06 123 45 67', "'+242 06 123 45 67"],
    ['formula "-"', '-2+3', "'-2+3"],
    ['formula "@"', '@SUM(A1)', "'@SUM(A1)"],
    ['formula after a tab', '\tx', "'\tx"],
    ['formula after a CR, quoted', '\r=x', `"'\r=x"`],
    ['formula with a semicolon, quoted', '=A1;B1', `"'=A1;B1"`],
    ['already protected text keeps its apostrophe', "'=x", "''=x"],
    ['apostrophe before a plain text', "l'école", "l'école"],
  ])('champCsv: %s', (_cas, valeur, attendu) => {
    expect(champCsv(valeur)).toBe(attendu);
  });

  it.each([
    ['semicolons', 'a;b;c', ';', ['a', 'b', 'c']],
    ['commas', 'a,b', ',', ['a', 'b']],
    ['a comma is a character under ";"', 'a,b;c', ';', ['a,b', 'c']],
    ['quoted separator', '"a;b";c', ';', ['a;b', 'c']],
    ['doubled quotes', '"le ""Grand""";x', ';', ['le "Grand"', 'x']],
    ['a quote inside a cell is text', 'ab"c;d"e;f', ';', ['ab"c', 'd"e', 'f']],
    ['an inch mark is text', 'tuyau 12" posé;x', ';', ['tuyau 12" posé', 'x']],
    ['text after a closing quote is kept, a later quote is text', '"a"b"c;d', ';', ['ab"c', 'd']],
    ['spaces around and inside quotes at the ends', '  " a "  ; b ', ';', ['a', 'b']],
    ['CR and LF inside quotes', '"l1\r\nl2";x', ';', ['l1\r\nl2', 'x']],
    ['empty cells', ';;', ';', ['', '', '']],
    ['trailing separator', 'a;', ';', ['a', '']],
    ['unclosed quote runs to the end', '"a;b', ';', ['a;b']],
    ['protected formula', "'=1+1;x", ';', ['=1+1', 'x']],
    ['protected formula in quotes', `"'=A1;B1"`, ';', ['=A1;B1']],
    ['protected tab', "'\tx", ';', ['\tx']],
    ['only one apostrophe removed', "''=x", ';', ["'=x"]],
    ['apostrophe before plain text kept', "'abc;l'école", ';', ["'abc", "l'école"]],
  ])('lireLigneCsv: %s', (_cas, ligne, separateur, attendu) => {
    expect(lireLigneCsv(ligne, separateur)).toEqual(attendu);
  });

  it('reads back every text champCsv writes', () => {
    const textes = ['=1+1', "'=x", "''@y", '-5000', '-x', 'a;"b"', '\tz', 'l1\nl2', "l'ami", ''];
    const ligne = textes.map(champCsv).join(';');
    expect(lireLigneCsv(decouperLignesCsv(ligne)[0], ';')).toEqual(textes);
  });

  it.each([
    ['byte-order mark, CR LF, blank lines', '\uFEFFa;b\r\n\r\n   \r\n1;2\n3;4\n', ['a;b', '1;2', '3;4']],
    ['a quoted line break stays in its row', 'a;b\r\n"l1\r\nl2";x\r\ny;z', ['a;b', '"l1\r\nl2";x', 'y;z']],
    ['a quote left open ends its row at the line break', 'a;b\n"x;y\nz;w', ['a;b', '"x;y', 'z;w']],
    [
      'a quote inside a cell joins no rows',
      'a;b\ntuyau 12" posé;1\nc;2\nd;3\ne";4\nf;5',
      ['a;b', 'tuyau 12" posé;1', 'c;2', 'd;3', 'e";4', 'f;5'],
    ],
    ['a quote after spaces opens a value', 'a;b\n  "l1\nl2";x\ny;z', ['a;b', '  "l1\nl2";x', 'y;z']],
    ['a doubled quote inside a quoted value', 'a;b\n"x ""y"";\nz";1\nc;2', ['a;b', '"x ""y"";\nz";1', 'c;2']],
    ['comma files too', 'a,b\n12" x,"1\n2"\nc,d', ['a,b', '12" x,"1\n2"', 'c,d']],
  ])('rows: %s', (_cas, texte, attendu) => {
    expect(decouperLignesCsv(texte)).toEqual(attendu);
  });

  it('splits a large file a slice at a time into the same rows', async () => {
    // Slices end at every place a mark can fall: inside quoted values, on doubled quotes, at line ends.
    const lignes = Array.from({ length: 3000 }, (_, i) =>
      [`"note ${i}\r\nsuite ""${i}"";"`, `v${i}`, i % 7 ? 'x' : '', `12" ${i}`].join(';'),
    );
    const texte = `\uFEFFa;b;c;d\r\n${lignes.join('\r\n')}\n\n`;
    let pauses = 0;
    const enTranches = await decouperLignesCsvParTranches(texte, ';', async () => void pauses++, 0);
    expect(enTranches).toEqual(decouperLignesCsv(texte));
    expect(enTranches).toHaveLength(3001);
    expect(pauses).toBeGreaterThan(3);
  });
});

describe('CSV numbers and header', () => {
  it.each([
    ['25 000', 25000],
    ['25\u00A0000', 25000],
    ['1\u202F234,56', 1234.56],
    ['1 234,56', 1234.56],
    ['1234,56', 1234.56],
    ['1.234,56', 1234.56],
    ['1.234.567', 1234567],
    ['1,234.56', 1234.56],
    ['10,5', 10.5],
    ['10.5', 10.5],
    ['-1 234,5', -1234.5],
    ['+12', 12],
    ['-5000', -5000],
    ['', 0],
    ['abc', null],
    ['12abc', null],
    ['1,2,3', null],
    ['1.23.4', null],
    ['12.34,5', null],
    ['1,234,5.6', null],
    ['--5', null],
    ['Infinity', null],
    ['1e5', null],
    ['0x10', null],
    [',5', null],
  ])('"%s" reads as %s', (texte, attendu) => {
    expect(nombreCsv(texte)).toBe(attendu);
  });

  it('matches a header cell by key or label in any case; unknown cells feed nothing', () => {
    const champs = champsDesColonnes(m5, ['MONTANT_VERSE', 'montant prévu', 'Inconnu', 'N° PIÈCE COMPTABLE']);
    expect(champs.map((c) => c?.cle)).toEqual(['montant_verse', 'montant_attendu', undefined, 'code_piece']);
  });
});

describe('CSV file', () => {
  it('writes the label header with computed fields, raw values, CR LF, no final break, no envelope', () => {
    const fiche = {
      ...m5.exemples[0],
      id: 'x1',
      op_uuid: 'op',
      version_enregistrement: 3,
      est_exemple: true,
      montant_attendu: 25000,
      montant_verse: 10000,
      reste_a_payer: 15000,
    };
    const texte = texteCsv(m5, [fiche, fiche, fiche]);
    expect(texte.startsWith('\uFEFF')).toBe(true);
    expect(texte.endsWith('\n')).toBe(false);
    const lignes = texte.slice(1).split('\r\n');
    expect(lignes).toHaveLength(4);
    expect(lignes[0]).toBe(m5.champs.map((c) => champCsv(c.libelle)).join(';'));
    expect(lignes[0]).toContain('Reste à mobiliser');
    const cellules = lireLigneCsv(lignes[1], ';');
    expect(cellules).toHaveLength(m5.champs.length);
    expect(cellules[m5.champs.findIndex((c) => c.cle === 'montant_attendu')]).toBe('25000');
    expect(cellules[m5.champs.findIndex((c) => c.cle === 'reste_a_payer')]).toBe('15000');
    expect(texte).not.toContain('x1');
  });

  it('reads a comma file: later column wins, missing cells unset then automatic, numbers converted, computed', () => {
    const texte = 'Montant prévu,montant_verse,Montant prévu,Mode de règlement,Date opération\n"25 000",10,"1.234,00",Espèces\n , 10,5 ,\n';
    const [a, b] = fiches(lignesDepuisTexte(m5, texte, MIDI));
    expect(a).toMatchObject({
      est_exemple: false,
      montant_attendu: 1234,
      montant_verse: 10,
      mode_paiement: 'Espèces',
      date_operation: '02/12/2026',
    });
    expect(a.code_piece).toMatch(/^CAI-2026-\d{4}$/);
    expect(a).not.toHaveProperty('statut');
    expect(b).toMatchObject({ montant_attendu: 5, montant_verse: 10, mode_paiement: '', date_operation: '02/12/2026' });
  });

  it.each([
    ['an empty file', ''],
    ['only a byte-order mark and a header', '\uFEFFMontant prévu;Statut\r\n'],
    ['a header and blank lines', 'Montant prévu;Statut\n  \n\n'],
  ])('refuses %s: no data', (_cas, texte) => {
    expect(lignesDepuisTexte(m5, texte)).toEqual({ ok: false, message: MESSAGE_CSV_VIDE });
  });

  it('refuses a file that is not UTF-8, and one larger than the bound before reading it', async () => {
    const latin1 = new Blob([new Uint8Array([0x4e, 0x6f, 0x6d, 0x3b, 0x0a, 0x48, 0xe9, 0x6c, 0xe8, 0x6e, 0x65])]);
    expect(await lireFichierCsv(m1, latin1)).toEqual({ ok: false, message: MESSAGE_CSV_ILLISIBLE });
    const enorme = { size: TAILLE_MAX_CSV + 1, arrayBuffer: () => Promise.reject(new Error('read')) } as unknown as Blob;
    expect(await lireFichierCsv(m1, enorme)).toEqual({ ok: false, message: MESSAGE_CSV_TROP_GROS });
  });
});

/** Rows that are their own records: `{ n }` for row n. */
const lignesNumerotees = (nombre: number): LignesCsv => ({
  nombre,
  entete: ['n'],
  colonnesIgnorees: [],
  ligne: (n) => ({ fiche: { n }, illisibles: [] }),
});

describe('CSV import run', () => {
  it('saves batches one after the other, in row order, counts what each saved, reports progress and lets timers run', async () => {
    let enVol = 0;
    let tics = 0;
    const minuterie = setInterval(() => tics++, 0);
    const progres: [number, number][] = [];
    const vus: unknown[] = [];
    let lots = 0;
    const bilan = await enregistrerLignes(m1, lignesNumerotees(3000), {
      enregistrerLot: async (lot) => {
        expect(++enVol).toBe(1);
        await Promise.resolve();
        enVol--;
        vus.push(...lot.map((v) => v.n));
        if (++lots === 2) throw new Error('base');
        return { enregistrees: lot.filter((v) => Number(v.n) % 1000 !== 0).length };
      },
      progression: (faites, total) => progres.push([faites, total]),
    });
    const ticsPendant = tics;
    clearInterval(minuterie);
    expect(lots).toBeGreaterThan(2);
    expect(vus).toEqual(Array.from({ length: 3000 }, (_, i) => i));
    const deuxiemeLot = progres[2][0] - progres[1][0];
    expect(bilan).toMatchObject({ total: 3000, lues: 3000, interrompu: false, illisibles: 0 });
    expect(bilan.enregistrees).toBe(3000 - deuxiemeLot - [0, 1000, 2000].filter((n) => n < progres[1][0] || n >= progres[2][0]).length);
    expect(ticsPendant).toBeGreaterThan(0);
    expect(progres[0]).toEqual([0, 3000]);
    expect(progres.at(-1)).toEqual([3000, 3000]);
    for (let i = 1; i < progres.length; i++) expect(progres[i][0]).toBeGreaterThan(progres[i - 1][0]);
  });

  it('saves no further batch once stopped, and says how many rows were kept', async () => {
    let arret = false;
    const enregistres: unknown[] = [];
    const bilan = await enregistrerLignes(m1, lignesNumerotees(2000), {
      enregistrerLot: async (lot) => {
        enregistres.push(...lot.map((v) => v.n));
        arret = true;
        return { enregistrees: lot.length };
      },
      interrompu: () => arret,
    });
    expect(bilan.interrompu).toBe(true);
    expect(bilan.enregistrees).toBe(enregistres.length);
    expect(bilan.enregistrees).toBeLessThan(2000);
    expect(messageBilanImport(bilan, { colonnesIgnorees: [] })).toBe(
      `Import CSV annulé : ${formaterNombreFrancais(enregistres.length, 0)} ligne(s) sur ${formaterNombreFrancais(2000, 0)} enregistrée(s) ; elles sont conservées.`,
    );
  });

  it('reports unreadable numbers left empty with the first row and column, and the ignored columns', async () => {
    const texte =
      'Mairie, Zone ou Tiers;Montant prévu;Couleur;Somme reçue / payée;Taille\nA;1 000;bleu;abc;x\nB;2.500,00;;200;\nC;12-3;;1,2,3;\n';
    const lecture = lignesDepuisTexte(m5, texte, MIDI);
    if (!lecture.ok) throw new Error(lecture.message);
    const lots: ValeursFiche[] = [];
    const bilan = await enregistrerLignes(m5, lecture.lignes, {
      enregistrerLot: async (l) => (lots.push(...l), { enregistrees: l.length }),
    });
    expect(lots.map((f) => [f.montant_attendu, f.montant_verse])).toEqual([
      [1000, undefined],
      [2500, 200],
      [undefined, undefined],
    ]);
    expect(bilan).toMatchObject({ enregistrees: 3, illisibles: 3, premiereIllisible: { ligne: 2, colonne: 'Somme reçue / payée' } });
    expect(messageBilanImport(bilan, lecture.lignes)).toBe(
      '3 ligne(s) importée(s) depuis le fichier CSV. Colonne(s) ignorée(s), sans champ correspondant : « Couleur », « Taille ». ' +
        '3 valeur(s) illisible(s) laissée(s) vides (première : ligne 2, colonne « Somme reçue / payée »).',
    );
  });

  it('refuses a row holding a decimal amount, skips blank rows, and says so after the count', async () => {
    // A spreadsheet's blank rows come out as separators only, or as cells of spaces.
    const texte = [
      'Mairie, Zone ou Tiers;Montant prévu;Somme reçue / payée',
      'A;187 500;0',
      ';;',
      'B;187 500,50;0',
      ' ; ;  ',
      'C;1 000;2,5',
      'D;2 000,00;1',
    ].join('\n');
    const lecture = lignesDepuisTexte(m5, texte, MIDI);
    if (!lecture.ok) throw new Error(lecture.message);
    const lots: ValeursFiche[] = [];
    const bilan = await enregistrerLignes(m5, lecture.lignes, {
      enregistrerLot: async (l) => (lots.push(...l), { enregistrees: l.length }),
    });
    expect(lots.map((f) => [f.source_beneficiaire, f.montant_attendu])).toEqual([
      ['A', 187500],
      ['D', 2000],
    ]);
    expect(bilan).toMatchObject({
      total: 6,
      enregistrees: 2,
      vides: 2,
      refusees: 2,
      premiereRefusee: { ligne: 4, colonne: 'Montant prévu' },
    });
    expect(messageBilanImport(bilan, lecture.lignes)).toBe(
      `2 ligne(s) importée(s) depuis le fichier CSV. 2 ligne(s) refusée(s) : ${messageMontantEntier()} (première : ligne 4, colonne « Montant prévu »). 2 ligne(s) vide(s) ignorée(s).`,
    );
  });

  it.each([
    ['a full disk', new Dexie.QuotaExceededError('plein'), RAISON_STOCKAGE_PLEIN],
    [
      'the wrapped full disk of an aborted transaction',
      new Dexie.AbortError('abandon', new DOMException('plein', 'QuotaExceededError')),
      RAISON_STOCKAGE_PLEIN,
    ],
    ['another refusal of the storage', new DOMException('lecture seule', 'UnknownError'), raisonEcritureRefusee('UnknownError')],
  ])('says how many rows were not saved and why, after %s', async (_cas, erreur, raison) => {
    let lots = 0;
    const bilan = await enregistrerLignes(m1, lignesNumerotees(700), {
      enregistrerLot: async (lot) => {
        if (++lots === 1) return { enregistrees: lot.length };
        throw erreur;
      },
    });
    const perdues = 700 - bilan.enregistrees;
    expect(perdues).toBeGreaterThan(0);
    expect(bilan).toMatchObject({ nonEnregistrees: perdues, raisonNonEnregistrees: raison });
    expect(messageBilanImport(bilan, { colonnesIgnorees: [] })).toBe(
      `${messageImportCsv(bilan.enregistrees)} ${formaterNombreFrancais(perdues, 0)} ligne(s) non enregistrée(s) : ${raison}`,
    );
  });

  it.each([
    [
      "another module's file",
      `${m1.champs
        .slice(0, 6)
        .map((c) => c.libelle)
        .join(';')}\nx;y`,
    ],
    ['unknown columns', 'foo;bar;baz\n1;2;3\n4;5;6'],
  ])('refuses %s: no header cell names a field', (_cas, texte) => {
    const lecture = lignesDepuisTexte(m5, texte);
    expect(lecture.ok).toBe(false);
    if (!lecture.ok)
      expect(lecture.message).toMatch(new RegExp(`^${MESSAGE_CSV_ILLISIBLE.replace(/[.()]/g, '\\$&')} Aucune colonne ne correspond`));
  });

  it('gives every row made in the same millisecond its own code, avoiding the codes already in the module', async () => {
    const lecture = lignesDepuisTexte(m5, `source_beneficiaire\n${Array.from({ length: 12_000 }, (_, i) => `b${i}`).join('\n')}`, MIDI);
    if (!lecture.ok) throw new Error(lecture.message);
    const dejaLa = genererCode('CAI-', MIDI);
    const codes: unknown[] = [];
    await enregistrerLignes(m5, lecture.lignes, {
      existantes: () => [{ code_piece: dejaLa }],
      enregistrerLot: async (l) => (codes.push(...l.map((f) => f.code_piece)), { enregistrees: l.length }),
    });
    expect(new Set([...codes, dejaLa]).size).toBe(12_001);
    expect(codes[0]).toMatch(/^CAI-2026-\d{4}$/);
    expect(codes.at(-1)).toMatch(/^CAI-2026-\d{5}$/);
  });
});

const HOSTILES = [
  'Dupont "le Grand"; fils',
  'Ligne 1\nLigne 2\r\nLigne 3',
  '=1+1',
  '@SUM(A1)',
  '+242 06 123 45 67',
  "'=déjà protégé",
  'Hélène Ngoma — Zone côtière, Moungali',
  '\tTabulée',
];

function valeurPour(c: DescripteurChamp, i: number): unknown {
  switch (c.type) {
    case 'entier':
      return i % 2 ? 12 : -3;
    case 'montant':
      return i % 2 ? 25000 : -5000;
    case 'date':
      return '15/03/2026';
    case 'select':
    case 'statut':
      return c.options![i % c.options!.length];
    case 'calcule':
      return undefined;
    default:
      return HOSTILES[i % HOSTILES.length];
  }
}

const valeursChamps = (m: DescripteurModule, f: ValeursFiche) => Object.fromEntries(m.champs.map((c) => [c.cle, f[c.cle]]));

describe('CSV round trip', () => {
  const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };
  beforeEach(async () => {
    await baseNeuve();
  });

  it('gives back every field of every module, with new ids, through the save path', async () => {
    const sauver = (m: DescripteurModule) => (fiches: ValeursFiche[]) =>
      enregistrerNouvellesFiches({ table: m.table, fiches, acteur: awa });
    const exports = new Map<string, { texte: string; avant: Fiche[] }>();
    for (const m of CATALOGUE) {
      const lignes = HOSTILES.map((_, i) => Object.fromEntries(m.champs.map((c) => [c.cle, valeurPour(c, i)])));
      const lecture = lignesDepuisTexte(m, texteCsv(m, lignes));
      expect(lecture.ok).toBe(true);
      if (lecture.ok) await enregistrerLignes(m, lecture.lignes, { enregistrerLot: sauver(m) });
      const avant = await chargerListe(m, false);
      exports.set(m.id, { texte: texteCsv(m, avant), avant });
    }
    await baseNeuve();
    for (const m of CATALOGUE) {
      const { texte, avant } = exports.get(m.id)!;
      const lecture = lignesDepuisTexte(m, texte);
      expect(lecture.ok).toBe(true);
      const nombre = lecture.ok ? (await enregistrerLignes(m, lecture.lignes, { enregistrerLot: sauver(m) })).enregistrees : 0;
      expect(nombre).toBe(HOSTILES.length);
      const apres = await chargerListe(m, false);
      const parCle = (l: Fiche[]) => l.map((f) => valeursChamps(m, f)).sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b)));
      expect(parCle(apres)).toEqual(parCle(avant));
      const anciens = new Set(avant.map((f) => f.id));
      expect(apres.every((f) => !anciens.has(f.id) && f.version_enregistrement === 1 && f.est_exemple === false)).toBe(true);
    }
    const m5Apres = await chargerListe(m5, false);
    expect(m5Apres.map((f) => f.source_beneficiaire)).toEqual(expect.arrayContaining(HOSTILES));
  });
});
