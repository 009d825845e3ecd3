// The A4 document viewer: proportional sheets (or the host's rendered PDF pages), paging,
// zoom, full screen and the print, save, open and share actions.
import { useDialogueModal } from '../widgets/dialogueModal';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { partagerFichier, rendrePagesPdf, rendrePdfNatifDisponible } from '../bridge';
import { aujourdhui } from '../core/dates';
import { sansVerrouEntreTemps } from '../core/fermetureAuVerrou';
import { pagesApercu, sceneUtile, texteZoom, zoomARemplacer, zoomLargeur, zoomManuel, zoomPage } from './apercu';
import { Icone } from '../widgets/Icone';
import { orientationDe, type DescriptionDocument, type Orientation } from './description';
import { FeuilleA4 } from './FeuilleA4';
import type { ResultatPdf } from './generateurPdf';
import { geometrieA4, motOrientation } from './geometrie';
import { TYPE_MIME_PDF } from './operationsPdf';
import { ATTRIBUT_VISIONNEUSE, EVENEMENT_RETOUR_VISIONNEUSE } from './retourVisionneuse';
import type { ModeOfficielMavelo } from './titreOfficiel';
import './visionneuse.css';

export const MSG_RENDU_EN_COURS = 'Rendu interne du PDF officiel en cours…';
export const MSG_PREPARATION_PARTAGE = 'Préparation du partage PDF…';
export const MSG_PARTAGE_IMPOSSIBLE = 'Partage PDF impossible.';

export interface ProprietesVisionneuse {
  description: DescriptionDocument;
  genererPdfBase64?: (d: DescriptionDocument) => Promise<ResultatPdf>;
  nomFichierPdf?: string;
  onChangerOrientation(orientation: Orientation): void;
  onImprimer(): Promise<void>;
  onTelechargerPdf(): Promise<void>;
  onOuvrirExterne?: () => Promise<void>;
  onPartager?: () => Promise<void> | void;
  onFermer(): void;
  statutOperation: string;
  /** Certificate mode: the sheet carries the issuer's identity and the learner. */
  modeOfficielMavelo?: ModeOfficielMavelo;
}

type ModeZoom = 'largeur' | 'page' | 'manuel';

export function Visionneuse(p: ProprietesVisionneuse) {
  const d = p.description;
  const orientation = orientationDe(d);
  const g = geometrieA4(orientation);
  const date = d.dateDocument || aujourdhui();
  const pages = useMemo(() => pagesApercu(d), [d]);

  const [page, setPage] = useState(0);
  const [zoom, setZoom] = useState(1);
  const [modeZoom, setModeZoom] = useState<ModeZoom>('largeur');
  const [pleinEcran, setPleinEcran] = useState(false);
  const [menu, setMenu] = useState(false);
  const [statutPropre, setStatutPropre] = useState('');
  const [statutRendu, setStatutRendu] = useState('');
  const [pagesRendues, setPagesRendues] = useState<string[]>([]);
  const pdfGarde = useRef<string | null>(null);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const fermer = useRef<HTMLButtonElement>(null);

  const nbPages = pagesRendues.length > 0 ? pagesRendues.length : pages.length;
  const pageCourante = Math.min(page, nbPages - 1);

  // Orientation or title changed: back to page 1 and width fitting.
  useEffect(() => {
    setPage(0);
    setModeZoom('largeur');
  }, [orientation, d.titre]);

  // Escape is the viewer's own (its menu closes first).
  const cadre = useRef<HTMLDivElement>(null);
  useDialogueModal(cadre, { premier: fermer });

  // The host's own rendering of the PDF pages, where it offers one.
  const cleRendu = `${d.titre}|${orientation}|${d.lignes.length}|${d.sections?.length ?? 0}|${d.pairesFiche?.length ?? 0}`;
  useEffect(() => {
    pdfGarde.current = null;
    setPagesRendues([]);
    if (!p.genererPdfBase64 || !rendrePdfNatifDisponible()) return;
    let annule = false;
    setStatutRendu(MSG_RENDU_EN_COURS);
    (async () => {
      try {
        const r = await p.genererPdfBase64?.(d);
        if (annule || !r?.ok) return;
        pdfGarde.current = r.base64;
        const rendu = await rendrePagesPdf(r.base64, orientation === 'landscape' ? 1400 : 1200);
        if (!annule && rendu.ok && rendu.pages && rendu.pages.length > 0) setPagesRendues(rendu.pages);
      } catch {
        // the proportional preview stays
      } finally {
        if (!annule) setStatutRendu('');
      }
    })();
    return () => {
      annule = true;
    };
  }, [cleRendu]);

  // Zoom fitting, recomputed when the stage or the window is resized.
  useLayoutEffect(() => {
    if (modeZoom === 'manuel') return;
    const ajuster = () => {
      const s = scene.current;
      if (!s) return;
      const utile = sceneUtile(s.clientWidth, s.clientHeight);
      const hauteur = Math.max(g.hauteurApercuPx, feuille.current?.scrollHeight ?? 0);
      const z = modeZoom === 'largeur' ? zoomLargeur(utile, g.largeurApercuPx) : zoomPage(utile, g.largeurApercuPx, hauteur);
      setZoom((actuel) => (zoomARemplacer(actuel, z) ? z : actuel));
    };
    ajuster();
    const observateur = typeof ResizeObserver === 'function' ? new ResizeObserver(ajuster) : null;
    if (scene.current) observateur?.observe(scene.current);
    window.addEventListener('resize', ajuster);
    return () => {
      observateur?.disconnect();
      window.removeEventListener('resize', ajuster);
    };
  }, [modeZoom, g, pleinEcran, pageCourante, pagesRendues]);

  // Escape and the shell's back: the "⋯" menu first, then the viewer; heard from the moment the
  // viewer is in the page (its marker sends back here), not only once it is painted.
  useLayoutEffect(() => {
    const retour = (e: Event) => {
      e.preventDefault();
      if (menu) setMenu(false);
      else p.onFermer();
    };
    const clavier = (e: KeyboardEvent) => {
      if (e.key === 'Escape') retour(e);
    };
    window.addEventListener(EVENEMENT_RETOUR_VISIONNEUSE, retour);
    window.addEventListener('keydown', clavier);
    return () => {
      window.removeEventListener(EVENEMENT_RETOUR_VISIONNEUSE, retour);
      window.removeEventListener('keydown', clavier);
    };
  }, [menu, p.onFermer]);

  const mot = motOrientation(orientation);
  const agir = async (preparation: string, action: () => Promise<void>) => {
    setStatutPropre(preparation);
    try {
      await action();
    } finally {
      setStatutPropre('');
    }
  };
  const imprimer = () => agir(`Préparation de l'impression A4 ${mot}…`, p.onImprimer);
  const telecharger = () => agir(`Enregistrement du PDF A4 ${mot}…`, p.onTelechargerPdf);

  const partager = async () => {
    if (p.onPartager) {
      await p.onPartager();
      return;
    }
    setStatutPropre(MSG_PREPARATION_PARTAGE);
    try {
      let base64 = pdfGarde.current;
      if (!base64) {
        const { resultat: r, verrouille } = await sansVerrouEntreTemps(async () => p.genererPdfBase64?.(d));
        if (verrouille) return;
        if (!r?.ok) {
          setStatutPropre('');
          await telecharger();
          return;
        }
        base64 = r.base64;
      }
      const r = await partagerFichier({
        nomFichier: p.nomFichierPdf || `document-mavelo-${orientation}.pdf`,
        typeMime: TYPE_MIME_PDF,
        contenuBase64: base64,
        titre: d.titre,
      });
      setStatutPropre(r.message);
    } catch {
      setStatutPropre(MSG_PARTAGE_IMPOSSIBLE);
    }
  };

  const statut = statutPropre || p.statutOperation || statutRendu;
  const largeurCadre = Math.ceil(g.largeurApercuPx * zoom);
  const hauteurNominale = pagesRendues.length > 0 ? undefined : Math.max(g.hauteurApercuPx, feuille.current?.scrollHeight ?? 0);

  return (
    <div class="mavelo-visionneuse-voile" {...{ [ATTRIBUT_VISIONNEUSE]: '' }}>
      <div
        ref={cadre}
        class={`mavelo-visionneuse${pleinEcran ? ' plein-ecran' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={`Visualiseur PDF A4 : ${d.titre}`}
      >
        <div class="mavelo-visionneuse-barre">
          <button type="button" class="mavelo-btn" aria-label="Retour à l'écran précédent" onClick={p.onFermer}>
            <Icone nom="chevron-gauche" /> Retour
          </button>
          <h2 class="mavelo-visionneuse-titre" title={d.titre}>
            {d.titre}
          </h2>
          <button type="button" class="mavelo-btn" ref={fermer} aria-label="Fermer le visualiseur documentaire" onClick={p.onFermer}>
            <Icone nom="fermer" /> Fermer
          </button>
        </div>

        <div class="mavelo-visionneuse-barre">
          <div class="mavelo-visionneuse-groupe">
            {(['portrait', 'landscape'] as const).map((o) => (
              <button key={o} type="button" class="mavelo-btn" aria-pressed={orientation === o} onClick={() => p.onChangerOrientation(o)}>
                {motOrientation(o)}
              </button>
            ))}
          </div>
          <div class="mavelo-visionneuse-groupe" role="group" aria-label="Zoom">
            <button type="button" class="mavelo-btn" aria-pressed={modeZoom === 'largeur'} onClick={() => setModeZoom('largeur')}>
              Largeur
            </button>
            <button type="button" class="mavelo-btn" aria-pressed={modeZoom === 'page'} onClick={() => setModeZoom('page')}>
              Page
            </button>
            <button
              type="button"
              class="mavelo-btn"
              aria-label="Zoom arrière"
              onClick={() => (setModeZoom('manuel'), setZoom((z) => zoomManuel(z, -1)))}
            >
              −
            </button>
            <span class="indicateur" aria-live="polite">
              {texteZoom(zoom)}
            </span>
            <button
              type="button"
              class="mavelo-btn"
              aria-label="Zoom avant"
              onClick={() => (setModeZoom('manuel'), setZoom((z) => zoomManuel(z, 1)))}
            >
              +
            </button>
            <button type="button" class="mavelo-btn" onClick={() => setPleinEcran((v) => !v)}>
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div class="mavelo-visionneuse-groupe" role="group" aria-label="Pages">
            <button type="button" class="mavelo-btn" disabled={pageCourante <= 0} onClick={() => setPage(pageCourante - 1)}>
              Préc.
            </button>
            <span class="indicateur">
              Page {pageCourante + 1} sur {nbPages}
            </span>
            <button type="button" class="mavelo-btn" disabled={pageCourante >= nbPages - 1} onClick={() => setPage(pageCourante + 1)}>
              Suiv.
            </button>
          </div>
        </div>

        <div class="mavelo-visionneuse-scene" ref={scene}>
          <div
            class="mavelo-visionneuse-cadre"
            style={{ width: `${largeurCadre}px`, height: hauteurNominale ? `${Math.ceil(hauteurNominale * zoom)}px` : undefined }}
          >
            <div class="mavelo-visionneuse-page" ref={feuille} style={{ transform: `scale(${zoom})`, width: `${g.largeurApercuPx}px` }}>
              {pagesRendues.length > 0 ? (
                <img class="rendu" src={pagesRendues[pageCourante]} alt={`Page ${pageCourante + 1} sur ${nbPages}`} />
              ) : (
                <FeuilleA4
                  description={d}
                  page={pages[pageCourante]}
                  numero={pageCourante + 1}
                  total={nbPages}
                  date={date}
                  officiel={p.modeOfficielMavelo}
                />
              )}
            </div>
          </div>
        </div>

        {statut && (
          <div class="mavelo-visionneuse-statut" role="status">
            {statut}
          </div>
        )}

        <div class="mavelo-visionneuse-barre bas">
          <button type="button" class="mavelo-btn" onClick={() => void imprimer()}>
            <Icone nom="imprimer" /> Imprimer
          </button>
          <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={() => void telecharger()}>
            <Icone nom="exporter" /> Enregistrer PDF
          </button>
          {(p.onPartager || p.genererPdfBase64) && (
            <button type="button" class="mavelo-btn" onClick={() => void partager()}>
              <Icone nom="partage" /> Partager
            </button>
          )}
          {p.onOuvrirExterne && (
            <button
              type="button"
              class="mavelo-btn"
              aria-label="Autres options PDF"
              aria-expanded={menu}
              onClick={() => setMenu((v) => !v)}
            >
              ⋯
            </button>
          )}
          {menu && p.onOuvrirExterne && (
            <div class="mavelo-visionneuse-menu" role="menu">
              <button
                type="button"
                role="menuitem"
                class="mavelo-btn"
                onClick={() => {
                  setMenu(false);
                  void p.onOuvrirExterne?.();
                }}
              >
                {' Ouvrir dans lecteur externe'}
              </button>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
