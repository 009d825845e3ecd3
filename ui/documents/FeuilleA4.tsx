// One proportional A4 sheet of the preview, drawn at its nominal size in CSS pixels.
import type { PageApercu } from './apercu';
import { CorpsTitre, EnteteEmetteur, SignatureEmetteur } from './BlocsCertificat';
import { orientationDe, type DescriptionDocument } from './description';
import { formatCourt, geometrieA4, libelleOrientation } from './geometrie';
import { classeInsecable, resteSurUneLigne } from './insecables';
import { MARGES_DENSITE, alignementDessine, type AlignementCelluleDoc } from './reglagesTableau';
import {
  TEXTE_SIGNATURE_IMPORTEE,
  TEXTE_SIGNATURE_MANUSCRITE,
  fonctionSignataire,
  ligneFaitA,
  nomSignataire,
  titreMajuscules,
  visuelsImprimes,
} from './textesDocument';
import { PIED_APERCU_EMETTEUR, type ModeOfficielMavelo } from './titreOfficiel';

interface Props {
  description: DescriptionDocument;
  page: PageApercu;
  numero: number;
  total: number;
  date: string;
  /** Certificate mode: the issuer's header and signature, the learner and the wording. */
  officiel?: ModeOfficielMavelo;
}

function styleCellule(cellule: AlignementCelluleDoc | undefined, hColonne: unknown, densite: unknown) {
  const a = alignementDessine(cellule, hColonne, densite);
  return { textAlign: a.h, verticalAlign: a.v, padding: MARGES_DENSITE[a.pad] };
}

export function FeuilleA4({ description: d, page, numero, total, date, officiel }: Props) {
  const orientation = orientationDe(d);
  const paysage = orientation === 'landscape';
  const g = geometrieA4(orientation);
  const { logo, signature, cachet } = visuelsImprimes(d.structure);
  const densite = d.densiteTableau;
  const hCol = (i: number): unknown => d.alignements?.[i];
  const niveaux = (Array.isArray(d.structure.niveaux) ? d.structure.niveaux : []).filter((n) => String(n).trim() !== '');
  const nom = nomSignataire(d.structure);
  const format = `Format ${libelleOrientation(orientation)} (${paysage ? '297 × 210 mm' : '210 × 297 mm'})${
    d.entetes.length > 0 ? ` · ${d.entetes.length} colonnes` : ''
  }`;

  return (
    <div
      class={`mavelo-a4-feuille${paysage ? ' paysage' : ''}`}
      style={{ width: `${g.largeurApercuPx}px`, minHeight: `${g.hauteurApercuPx}px` }}
    >
      <div class="mavelo-a4-feuille-bandeau" aria-hidden="true" />
      {officiel ? (
        <EnteteEmetteur reference={d.reference} dateReussite={officiel.dateReussite} dateDelivrance={date} />
      ) : (
        <header class="mavelo-a4-feuille-entete">
          <div>
            <div class="mavelo-a4-feuille-org">{d.structure.nomOrganisme}</div>
            {niveaux.map((n, i) => (
              <div key={i} class="mavelo-a4-feuille-niveau">
                {n}
              </div>
            ))}
          </div>
          <div class="mavelo-a4-feuille-logo">{logo && <img src={logo} alt="" />}</div>
          <div class="mavelo-a4-feuille-mentions">
            {String(d.structure.mentionsDroite ?? '') !== '' && <div>{d.structure.mentionsDroite}</div>}
            {d.reference && <div>Réf. : {d.reference}</div>}
            <div>Date : {date}</div>
            <div>Format : {formatCourt(orientation)}</div>
          </div>
        </header>
      )}

      <h2 class="mavelo-a4-feuille-titre">{titreMajuscules(d.titre)}</h2>
      {officiel ? <CorpsTitre officiel={officiel} /> : <p class="mavelo-a4-feuille-sous-titre">{d.sousTitre || format}</p>}

      {d.pairesFiche && d.pairesFiche.length > 0 && (
        <div class="mavelo-a4-feuille-paires">
          {d.pairesFiche.map((p, i) => (
            <div key={i} class={`mavelo-a4-feuille-bloc${p.pleineLargeur ? ' plein' : ''}${p.estMontant ? ' montant' : ''}`}>
              <div class="mavelo-a4-feuille-libelle">{p.libelle}</div>
              <div class={`mavelo-a4-feuille-valeur${resteSurUneLigne(p.valeur) ? ' mavelo-a4-insecable' : ''}`}>{p.valeur}</div>
            </div>
          ))}
        </div>
      )}

      {d.entetes.length > 0 && (
        <table class="mavelo-a4-feuille-table">
          <thead>
            <tr>
              {d.entetes.map((t, i) => (
                <th key={i} style={styleCellule(d.alignementsEntetes?.[i], hCol(i), densite)}>
                  {t}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {page.lignes.map((ligne, r) => (
              <tr key={page.debut + r}>
                {d.entetes.map((_t, i) => (
                  <td
                    key={i}
                    class={classeInsecable(ligne[i])}
                    style={styleCellule(d.alignementsCellules?.[page.debut + r]?.[i], hCol(i), densite)}
                  >
                    {ligne[i] ?? ''}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
          {page.derniere && d.ligneTotaux && d.ligneTotaux.length > 0 && (
            <tfoot>
              <tr>
                {d.entetes.map((_t, i) => (
                  <td key={i} style={styleCellule(undefined, d.alignements?.[i] ?? (i === 0 ? 'left' : 'right'), densite)}>
                    {d.ligneTotaux?.[i] ?? ''}
                  </td>
                ))}
              </tr>
            </tfoot>
          )}
        </table>
      )}

      {(d.sections ?? []).map((s, i) => (
        <section key={i} class={`mavelo-a4-feuille-section${s.encadre ? ` ${s.encadre}` : ''}`}>
          <h3>{s.titre}</h3>
          {(s.paragraphes ?? []).map((p, j) => (
            <p key={j}>{p}</p>
          ))}
          {s.points && s.points.length > 0 && (
            <ul>
              {s.points.map((p, j) => (
                <li key={j}>{p}</li>
              ))}
            </ul>
          )}
        </section>
      ))}

      {page.derniere && d.signable && officiel && <SignatureEmetteur date={date} />}
      {page.derniere && d.signable && !officiel && (
        <div class="mavelo-a4-feuille-signature">
          <div class="mavelo-a4-feuille-fait">{ligneFaitA(d.structure, date)}</div>
          <div class="mavelo-a4-feuille-fonction">{fonctionSignataire(d.structure)}</div>
          {signature || cachet ? (
            <>
              <div class="mavelo-a4-feuille-visuels">
                {signature && <img class="sig" src={signature} alt="" />}
                {cachet && <img class="cachet" src={cachet} alt="" />}
              </div>
              <div class="mavelo-a4-feuille-importee">{TEXTE_SIGNATURE_IMPORTEE}</div>
            </>
          ) : (
            <div class="mavelo-a4-feuille-manuscrite">{TEXTE_SIGNATURE_MANUSCRITE}</div>
          )}
          {nom && <div class="mavelo-a4-feuille-nom">{nom}</div>}
        </div>
      )}

      <footer class="mavelo-a4-feuille-pied">
        <span>{officiel ? PIED_APERCU_EMETTEUR : d.structure.nomOrganisme}</span>
        <strong>
          {formatCourt(orientation)} · Page {numero} sur {total}
        </strong>
      </footer>
    </div>
  );
}
