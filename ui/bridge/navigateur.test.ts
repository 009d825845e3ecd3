import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fermerToutAuVerrou } from '../core/fermetureAuVerrou';
import { installerPage } from './fauxHotes';
import { enregistrerFichier, partagerFichier } from './fichiers';
import { imprimer } from './impression';
import {
  arreterServeurWifi,
  demarrerServeurWifi,
  etatPartageParDefaut,
  etatServeurWifi,
  publierSnapshotWifi,
  revoquerSessionWifi,
  tirerMutationsWifi,
} from './serveurWifi';
import { ouvrirWhatsApp } from './whatsapp';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const impression = { pdfBase64: 'JVBE', html: '<html><body>Fiche</body></html>', nomTache: 'Fiche' };

describe('plain browser', () => {
  it('downloads the decoded bytes and releases the link 1.5 s later', async () => {
    const page = installerPage();
    const blobs: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return 'blob:fiche';
    });
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});

    const resultat = await enregistrerFichier({
      nomFichier: 'Reçu.pdf',
      typeMime: 'application/pdf',
      contenuBase64: 'JVBE\nRi0x',
    });
    expect(resultat).toEqual({ ok: true, chemin: 'Reçu.pdf', message: 'Fichier « Reçu.pdf » téléchargé.' });
    const [lien] = page.elements;
    expect(lien).toMatchObject({ tag: 'a', href: 'blob:fiche', download: 'Reçu.pdf', clics: 1, retire: false });
    expect(blobs[0].type).toBe('application/pdf');
    expect(new TextDecoder().decode(await blobs[0].arrayBuffer())).toBe('%PDF-1');

    vi.advanceTimersByTime(1499);
    expect(revoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoke).toHaveBeenCalledWith('blob:fiche');
    expect(lien.retire).toBe(true);
  });

  it('reports undecodable content as a failed download', async () => {
    const page = installerPage();
    const resultat = await enregistrerFichier({ nomFichier: 'a.pdf', typeMime: 'application/pdf', contenuBase64: 'JV*E' });
    expect(resultat.ok).toBe(false);
    expect(resultat.message).toMatch(/^Échec du téléchargement : ./);
    expect(page.elements).toEqual([]);
  });

  it('shares by downloading, the file name standing for the path', async () => {
    installerPage();
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    expect(await partagerFichier({ nomFichier: 'Liste.csv', typeMime: 'text/csv', contenuBase64: 'YQ==' })).toEqual({
      ok: true,
      chemin: 'Liste.csv',
      message: 'Fichier prêt à partager : Liste.csv',
    });
  });

  it('prints the HTML from a hidden frame after 180 ms and removes it 3 s later', async () => {
    const page = installerPage();
    const resultat = await imprimer(impression);
    expect(resultat).toEqual({ ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." });
    const [cadre] = page.elements;
    expect(cadre.tag).toBe('iframe');
    expect(cadre.style).toMatchObject({ position: 'fixed', right: '0', bottom: '0', width: '0', height: '0', visibility: 'hidden' });
    expect(cadre.contentDocument).toMatchObject({ ecrit: impression.html, ferme: true });

    vi.advanceTimersByTime(179);
    expect(cadre.contentWindow?.impressions).toBe(0);
    vi.advanceTimersByTime(1);
    expect(cadre.contentWindow?.impressions).toBe(1);
    expect(page.fenetre.impressions).toBe(0);
    vi.advanceTimersByTime(2999);
    expect(cadre.retire).toBe(false);
    vi.advanceTimersByTime(1);
    expect(cadre.retire).toBe(true);
  });

  it.each([
    ['before the dialog comes up: nothing is printed', 100, 0],
    ['after the dialog: the frame does not wait its 3 s', 1000, 1],
  ])('takes the frame away when the session locks %s', async (_cas, avantVerrou, impressions) => {
    const page = installerPage();
    await imprimer(impression);
    const [cadre] = page.elements;
    vi.advanceTimersByTime(avantVerrou);
    fermerToutAuVerrou();
    expect(cadre.retire).toBe(true);
    vi.advanceTimersByTime(5000);
    expect([cadre.contentWindow?.impressions, page.fenetre.impressions]).toEqual([impressions, 0]);
  });

  it('prints the whole page when the frame cannot print or has no document', async () => {
    let page = installerPage({ impressionCadreEchoue: true });
    await imprimer(impression);
    vi.advanceTimersByTime(180);
    expect(page.fenetre.impressions).toBe(1);
    vi.advanceTimersByTime(3000);
    expect(page.elements[0].retire).toBe(true);

    page = installerPage({ cadreSansDocument: true });
    expect(await imprimer(impression)).toEqual({ ok: true, message: "Fenêtre d'impression ouverte." });
    expect(page.elements[0].retire).toBe(true);
    expect(page.fenetre.impressions).toBe(1);
  });

  it('falls back to the page when the frame cannot be built, and reports when nothing can print', async () => {
    const page = installerPage();
    vi.stubGlobal('document', {
      createElement: () => {
        throw new Error('no DOM');
      },
      body: {},
    });
    expect(await imprimer(impression)).toEqual({ ok: true, message: "Fenêtre d'impression ouverte." });
    expect(page.fenetre.impressions).toBe(1);

    vi.stubGlobal('window', {
      print: () => {
        throw new Error('print blocked');
      },
    });
    expect(await imprimer(impression)).toEqual({ ok: false, message: 'Impression impossible : print blocked' });
  });

  it('opens WhatsApp in a new tab', async () => {
    const page = installerPage();
    const resultat = await ouvrirWhatsApp('Rappel', '');
    expect(resultat.ok).toBe(true);
    expect(page.fenetre.ouvertures).toEqual([[resultat.url, '_blank', 'noopener,noreferrer']]);
    vi.stubGlobal('window', {
      open: () => {
        throw new Error('popup blocked');
      },
    });
    expect((await ouvrirWhatsApp('Rappel')).ok).toBe(true);
  });

  it('answers the LAN operations with fixed values', async () => {
    vi.stubGlobal('location', { origin: 'http://192.168.1.20:47820' });
    expect(await demarrerServeurWifi(0, '{}')).toEqual({ ...etatPartageParDefaut(), url_base: 'http://192.168.1.20:47820' });
    expect(await etatServeurWifi()).toEqual({
      actif: false,
      ip: '127.0.0.1',
      port: 47820,
      url_base: '',
      sessions: [],
      revision: 0,
    });
    expect(await arreterServeurWifi()).toEqual({ ok: true });
    expect(await revoquerSessionWifi('t')).toEqual({ ok: true });
    expect(await publierSnapshotWifi('{}')).toEqual({ ok: false, revision: 0 });
    expect(await tirerMutationsWifi()).toEqual({ mutations: [], sessions: [], revision: 0 });
  });
});
