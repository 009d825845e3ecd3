import { afterEach, describe, expect, it, vi } from 'vitest';
import { installerAndroid, installerBureau, installerPage } from './fauxHotes';
import { enregistrerFichier, partagerFichier } from './fichiers';
import type { MaveloNative } from './hote';
import { imprimer } from './impression';
import { rendrePagesPdf } from './pagesPdf';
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

afterEach(() => {
  vi.unstubAllGlobals();
});

const fichier = { nomFichier: 'Fiche.pdf', typeMime: 'application/pdf', contenuBase64: 'JVBE' };
const refuse = () => Promise.reject(new Error('Stockage plein'));

describe('Android host', () => {
  it('saves into the application folder and reports the returned path', async () => {
    const saveFile = vi.fn(async () => ({ path: '/storage/Documents/MAVELO Civora Pro/Fiche.pdf' }));
    installerAndroid({ saveFile });
    const resultat = await enregistrerFichier({ ...fichier, ouvrirApres: true });
    expect(saveFile).toHaveBeenCalledWith({
      filename: 'Fiche.pdf',
      mimeType: 'application/pdf',
      base64: 'JVBE',
      folder: 'MAVELO Civora Pro',
      openAfter: true,
    });
    expect(resultat).toEqual({
      ok: true,
      chemin: '/storage/Documents/MAVELO Civora Pro/Fiche.pdf',
      message: 'Fichier enregistré dans : /storage/Documents/MAVELO Civora Pro/Fiche.pdf',
    });
  });

  it('turns every rejection into an outcome with its own text', async () => {
    const page = installerPage();
    installerAndroid({
      saveFile: refuse,
      shareFile: refuse,
      printPdf: refuse,
      renderPdfPages: refuse,
      openWhatsApp: refuse,
    });
    expect(await enregistrerFichier(fichier)).toEqual({
      ok: false,
      message: "Échec d'enregistrement Android : Stockage plein",
    });
    expect(await partagerFichier(fichier)).toEqual({
      ok: false,
      message: 'Partage Android impossible : Stockage plein',
    });
    expect(await imprimer({ pdfBase64: 'JVBE', html: '<p>', nomTache: 'Fiche' })).toEqual({
      ok: false,
      message: 'Impression Android impossible : Stockage plein',
    });
    expect(await rendrePagesPdf('JVBE')).toEqual({
      ok: false,
      pages: [],
      message: 'Échec rendu PDF natif : Stockage plein',
    });
    // WhatsApp always answers ok: a failing host hands over to a browser tab.
    const whatsapp = await ouvrirWhatsApp('Bonjour', '+242 06');
    expect(whatsapp.ok).toBe(true);
    expect(page.fenetre.ouvertures).toEqual([[whatsapp.url, '_blank', 'noopener,noreferrer']]);
    expect(page.elements).toEqual([]); // no download link, no print frame
  });

  it('shares with the title, or the file name when the title is empty', async () => {
    const shareFile = vi.fn(async (_o: { title: string; folder: string }) => undefined);
    installerAndroid({ shareFile });
    expect(await partagerFichier({ ...fichier, titre: '' })).toEqual({
      ok: true,
      message: 'Fenêtre de partage Android ouverte.',
    });
    await partagerFichier({ ...fichier, titre: 'Acte n°4' });
    expect(shareFile.mock.calls.map(([o]) => [o.title, o.folder])).toEqual([
      ['Fiche.pdf', 'MAVELO Civora Pro'],
      ['Acte n°4', 'MAVELO Civora Pro'],
    ]);
  });

  it('prints the PDF with a time-stamped name and says the orientation', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_750_000_000_123);
    const printPdf = vi.fn(async () => undefined);
    installerAndroid({ printPdf });
    const paysage = await imprimer({ pdfBase64: 'JVBE', html: '', nomTache: 'Liste', orientation: 'landscape' });
    const portrait = await imprimer({ pdfBase64: 'JVBE', html: '', nomTache: 'Fiche' });
    expect(paysage.message).toBe("Service d'impression Android ouvert (Paysage).");
    expect(portrait.message).toBe("Service d'impression Android ouvert (Portrait).");
    expect(printPdf).toHaveBeenNthCalledWith(1, {
      filename: 'print-1750000000123.pdf',
      base64: 'JVBE',
      jobName: 'Liste',
      orientation: 'landscape',
    });
    vi.restoreAllMocks();
  });

  it('hands the WhatsApp link to the app when there is no desktop host', async () => {
    const openWhatsApp = vi.fn(async () => undefined);
    installerAndroid({ openWhatsApp });
    const resultat = await ouvrirWhatsApp('Salut', '');
    expect(openWhatsApp).toHaveBeenCalledWith({ url: resultat.url });
  });

  it('renders pages, and a reply without pages is not a success', async () => {
    const renderPdfPages = vi.fn(async () => ({
      pages: [{ dataUrl: 'data:image/png;base64,AAA' }, { dataUrl: 'data:image/png;base64,BBB' }],
    }));
    installerAndroid({ renderPdfPages });
    expect(await rendrePagesPdf('JVBE')).toEqual({
      ok: true,
      pages: ['data:image/png;base64,AAA', 'data:image/png;base64,BBB'],
      message: '',
    });
    expect(renderPdfPages).toHaveBeenCalledWith({ base64: 'JVBE', maxWidth: 1200 });
    installerAndroid({ renderPdfPages: async () => ({ pages: [] }) });
    expect((await rendrePagesPdf('JVBE', 800)).ok).toBe(false);
  });

  it('runs the LAN server through the json texts and is preferred to the desktop host', async () => {
    const etat = { actif: true, ip: '192.168.1.20', port: 47820, url_base: 'http://192.168.1.20:47820', sessions: [], revision: 3 };
    const plugin: MaveloNative = {
      startWifiServer: vi.fn(async () => ({ json: JSON.stringify(etat) })),
      wifiServerStatus: vi.fn(async () => ({ json: JSON.stringify(etat) })),
      updateWifiSnapshot: vi.fn(async () => ({ json: '{"ok":true,"revision":4}' })),
      pullWifiMutations: vi.fn(async () => ({ json: '{"mutations":[{"type":"delete"}],"sessions":[],"revision":4}' })),
      stopWifiServer: vi.fn(async () => ({ ok: true, arrete: true })),
      revokeWifiSession: vi.fn(async () => undefined),
    };
    installerAndroid(plugin);
    const bureau = installerBureau({});
    expect(await demarrerServeurWifi(0, '{}')).toEqual(etat);
    expect(plugin.startWifiServer).toHaveBeenCalledWith({ port: 0, snapshotJson: '{}' });
    expect(await etatServeurWifi()).toEqual(etat);
    expect(await publierSnapshotWifi('{}')).toEqual({ ok: true, revision: 4 });
    expect((await tirerMutationsWifi()).mutations).toEqual([{ type: 'delete' }]);
    expect(await arreterServeurWifi()).toEqual({ ok: true, arrete: true });
    expect(await revoquerSessionWifi('abc')).toEqual({ ok: true });
    expect(plugin.revokeWifiSession).toHaveBeenCalledWith({ token: 'abc' });
    expect(bureau).toEqual([]);
  });

  it('lets LAN failures reach the caller except for the status read', async () => {
    installerAndroid({
      startWifiServer: () => Promise.reject(new Error("Impossible d'ouvrir le port Wi-Fi local : busy")),
      wifiServerStatus: refuse,
      pullWifiMutations: async () => ({ json: 'not json' }),
    });
    await expect(demarrerServeurWifi(47820, '{}')).rejects.toThrow("Impossible d'ouvrir le port Wi-Fi local : busy");
    expect(await etatServeurWifi()).toEqual(etatPartageParDefaut());
    await expect(tirerMutationsWifi()).rejects.toThrow();
  });
});
