// Real certificate and diploma PDF files generated under Node and read back with poppler.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { definitionCertificat } from './definitionCertificat';
import { definirSourcePolices, pdfDeDefinition } from './generateurPdf';
import { nomFichierTitre, type TitreOfficiel } from './titreOfficiel';

const DOSSIER_POLICES = join(process.cwd(), 'node_modules', 'pdfmake', 'fonts', 'Roboto');
const DOSSIER = process.env.MAVELO_DOSSIER_PDF ?? join(tmpdir(), 'mavelo-titres');

function popplerPresent(): boolean {
  try {
    execFileSync('pdfinfo', ['-v'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
const POPPLER = popplerPresent();
const outil = (nom: string, ...args: string[]): string => execFileSync(nom, args, { encoding: 'utf8' });

const certificat: TitreOfficiel = {
  typeTitre: 'certificat',
  apprenant: 'Hélène Ngoma-Bakala',
  moduleNom: 'Doléances Citoyennes & Liaison Mairie',
  note: 16,
  dateReussite: '20/11/2026',
  dateDelivrance: '21/11/2026',
  reference: 'CERT-CVR-MODULE2-3721',
};
const diplome: TitreOfficiel = {
  typeTitre: 'diplome',
  apprenant: 'Hélène Ngoma-Bakala',
  dateReussite: '02/12/2026',
  dateDelivrance: '02/12/2026',
  reference: 'DIPL-CVR-0457',
};

beforeAll(() => {
  mkdirSync(DOSSIER, { recursive: true });
  definirSourcePolices(async (nom) => new Uint8Array(readFileSync(join(DOSSIER_POLICES, nom))));
});

describe.skipIf(!POPPLER)('certificate and diploma PDF files', { timeout: 30_000 }, () => {
  it.each([
    ['certificate', certificat, 'portrait', /Page size:\s+595\.28 x 841\.89 pts/, 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE', '16/20'],
    ['certificate', certificat, 'landscape', /Page size:\s+841\.89 x 595\.28 pts/, 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE', '16/20'],
    [
      'diploma',
      diplome,
      'portrait',
      /Page size:\s+595\.28 x 841\.89 pts/,
      'DIPLÔME OFFICIEL MAVELO DE FIN DE FORMATION',
      'Intégralité des 5 modules',
    ],
    [
      'diploma',
      diplome,
      'landscape',
      /Page size:\s+841\.89 x 595\.28 pts/,
      'DIPLÔME OFFICIEL MAVELO DE FIN DE FORMATION',
      'Intégralité des 5 modules',
    ],
  ] as const)('%s in %s: one A4 page, Roboto embedded, its texts', async (_genre, titre, orientation, taille, intitule, mention) => {
    const t = { ...titre, orientation };
    const { ok, base64 } = await pdfDeDefinition(definitionCertificat(t));
    expect(ok).toBe(true);
    const chemin = join(DOSSIER, `${orientation}-${nomFichierTitre(t)}`);
    writeFileSync(chemin, Buffer.from(base64, 'base64'));

    const info = outil('pdfinfo', chemin);
    expect(info).toMatch(taille);
    expect(info).toMatch(/Pages:\s+1\n/);
    const polices = outil('pdffonts', chemin);
    expect(polices).toMatch(/\+Roboto-Regular\s+CID TrueType\s+\S+\s+yes/);
    expect(polices).toMatch(/\+Roboto-Medium\s+CID TrueType\s+\S+\s+yes/);
    // Only embedded faces: the issuer's visuals draw their texts in Roboto too.
    expect(polices).not.toMatch(/\bno\s+no\s+no\b|Helvetica|Arial/);
    const texte = outil('pdftotext', '-layout', chemin, '-').replace(/\s+/g, ' ');
    for (const attendu of [
      intitule,
      'Décerné à',
      t.apprenant,
      t.reference,
      mention,
      'Fait à',
      'POUR MAVELO',
      `Réf. ${t.reference} · Page 1 sur 1`,
    ]) {
      expect(texte).toContain(attendu);
    }
  });
});
